#pragma once

#include <QObject>
#include <functional>
#include <memory>

namespace kestrova::ui {

// Runs a task once after a delay on the main thread, unless its context object is gone by then. The kit's
// chips and press pulses wait through it so tests can drive their timing with a clock of their own
// (install a fake with kestrova::platform::ScopedPort<DelayScheduler>).
class DelayScheduler {
public:
    virtual ~DelayScheduler() = default;
    virtual void after(double seconds, QObject* context, std::function<void()> task) = 0;

    static std::shared_ptr<DelayScheduler> makeDefault();
};

} // namespace kestrova::ui
