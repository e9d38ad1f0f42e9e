#pragma once

#include <functional>
#include <memory>

namespace kestrova::platform {

// Battery versus wall power and the system's power-saving mode. A missing service means wall power
// and no power saving.
class PowerSource {
public:
    virtual ~PowerSource() = default;
    virtual bool onBattery() = 0;
    virtual bool lowPowerMode() = 0;
    // `changed` runs on the main thread whenever either answer may have changed. Observers stay for
    // the life of the port.
    virtual void observe(std::function<void()> changed) = 0;

    static std::shared_ptr<PowerSource> makeDefault();
};

} // namespace kestrova::platform
