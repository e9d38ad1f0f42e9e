#pragma once

#include <functional>
#include <memory>

namespace kestrova::platform {

// Reports the displays going to sleep (true) and waking (false). Without a screen-saver service the
// displays never count as asleep.
class DisplaySleep {
public:
    virtual ~DisplaySleep() = default;
    // `changed` runs on the main thread. Observers stay for the life of the port.
    virtual void observe(std::function<void(bool asleep)> changed) = 0;

    static std::shared_ptr<DisplaySleep> makeDefault();
};

} // namespace kestrova::platform
