/*
 * Returns the busy figure a test sets, nullopt until then.
 */
#pragma once

#include "platform/GpuLoad.h"

namespace kestrova::platform::fake {

class FakeGpuLoad final : public GpuLoad {
public:
    std::optional<double> busyPercent() override { return value; }
    std::optional<double> value;
};

} // namespace kestrova::platform::fake
