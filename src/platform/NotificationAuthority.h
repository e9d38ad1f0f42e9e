#pragma once

#include <functional>
#include <memory>

namespace kestrova::platform {

// Whether the desktop will show the program's notifications. Linux has no per-application permission:
// the answer is whether a notification service answers on the session bus.
class NotificationAuthority {
public:
    virtual ~NotificationAuthority() = default;
    // Calls `done` once on the main thread with the answer; never blocks.
    virtual void requestAuthorization(std::function<void(bool granted)> done) = 0;

    static std::shared_ptr<NotificationAuthority> makeDefault();
};

} // namespace kestrova::platform
