#include "ui/DelayScheduler.h"

#include <QTimer>
#include <cmath>

namespace kestrova::ui {

namespace {

class TimerScheduler final : public DelayScheduler {
public:
    void after(double seconds, QObject* context, std::function<void()> task) override {
        const int ms = std::isfinite(seconds) && seconds > 0 ? static_cast<int>(std::lround(seconds * 1000)) : 0;
        // The context ends the timer with it, so a task never reaches a destroyed object.
        QTimer::singleShot(ms, Qt::PreciseTimer, context, std::move(task));
    }
};

} // namespace

std::shared_ptr<DelayScheduler> DelayScheduler::makeDefault() { return std::make_shared<TimerScheduler>(); }

} // namespace kestrova::ui
