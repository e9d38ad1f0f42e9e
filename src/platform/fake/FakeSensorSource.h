/*
 * Returns a copy of the stored scan result and counts the scans with an atomic counter.
 */
#pragma once

#include "platform/SensorSource.h"

#include <atomic>

namespace kestrova::platform::fake {

class FakeSensorSource final : public SensorSource {
public:
    SensorScan scan() override {
        ++scans;
        return result;
    }
    SensorScan result;
    std::atomic<int> scans{0};
};

} // namespace kestrova::platform::fake
