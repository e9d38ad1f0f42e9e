#pragma once

#include <functional>
#include <memory>

namespace kestrova::platform {

// The machine woke from suspend. Without a login manager no wake is ever reported.
class SystemPowerEvents {
public:
    virtual ~SystemPowerEvents() = default;
    // `woke` runs on the main thread. Observers stay for the life of the port.
    virtual void observeWake(std::function<void()> woke) = 0;

    static std::shared_ptr<SystemPowerEvents> makeDefault();
};

} // namespace kestrova::platform
