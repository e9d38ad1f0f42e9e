#pragma once

#include <memory>
#include <optional>

namespace kestrova::platform {

class GpuLoad {
public:
    virtual ~GpuLoad() = default;
    // The busiest GPU's load in percent, 0…100; absent when no driver reports one.
    virtual std::optional<double> busyPercent() = 0;

    static std::shared_ptr<GpuLoad> makeDefault();
};

} // namespace kestrova::platform
