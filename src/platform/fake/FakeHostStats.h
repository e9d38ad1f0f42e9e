/*
 * Returns each statistic straight from its own field and derives nothing. The total and per-core
 * ticks are therefore unrelated here, and a test that needs them to agree must set both. Counters
 * stand still between calls until the test changes them.
 */
#pragma once

#include "platform/HostStats.h"

namespace kestrova::platform::fake {

// Host statistics set by the test.
class FakeHostStats final : public HostStats {
public:
    std::optional<CpuTickCounts> cpu;
    std::optional<std::vector<CpuTickCounts>> cores;
    std::optional<VmReading> vm;
    // Has no absent state: it reads as 0 until set, unlike the optional fields around it.
    quint64 physical = 0;
    std::optional<SwapUsage> swap;
    std::optional<qint64> pressure;
    std::optional<VolumeCapacities> volume;
    std::optional<qint64> boot;

    std::optional<CpuTickCounts> cpuTicks() override { return cpu; }
    std::optional<std::vector<CpuTickCounts>> coreTicks() override { return cores; }
    std::optional<VmReading> vmReading() override { return vm; }
    quint64 physicalMemory() override { return physical; }
    std::optional<SwapUsage> swapUsage() override { return swap; }
    std::optional<qint64> pressureLevel() override { return pressure; }
    std::optional<VolumeCapacities> volumeCapacities() override { return volume; }
    std::optional<qint64> bootTime() override { return boot; }
};

} // namespace kestrova::platform::fake
