#pragma once

#include <cstdint>
#include <memory>

namespace kestrova::platform {

// The program's own process as the health watchdog measures it. Each figure is 0 when it cannot be read.
class SelfProbe {
public:
    virtual ~SelfProbe() = default;
    virtual std::int64_t threads() = 0;
    // Of those, the idle workers of thread pools, which end by themselves after a while without work.
    virtual std::int64_t poolThreads() = 0;
    virtual std::int64_t openFiles() = 0;
    virtual std::uint64_t footprintBytes() = 0;

    static std::shared_ptr<SelfProbe> makeDefault();
};

} // namespace kestrova::platform
