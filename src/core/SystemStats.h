#pragma once

#include "core/MemoryComposition.h"
#include "platform/HostStats.h"

#include <QtGlobal>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace kestrova::core {

// The host-wide readers: each call asks the system afresh, returns plain values and never fails loudly.
// Differences between readings belong to the caller.
namespace SystemStats {

struct MemoryUsage {
    quint64 used = 0;
    quint64 free = 0;
    quint64 total = 0;
};

// used + free is the total, less any reserve the filesystem keeps back from users.
struct VolumeCapacity {
    quint64 total = 0;
    quint64 used = 0;
    quint64 purgeable = 0;
    quint64 free = 0; // what can still be written, purgeable space included
};

// (page size, page counts); absent when the statistics cannot be read. A page size of 0 reads as 4096.
std::optional<platform::VmReading> vmStatistics();
// The part of vmStatistics the swap-out rate takes, read alone where the platform can: only the page size
// and the pages swapped out count, and the other counts may be 0. Absent when they cannot be read.
std::optional<platform::VmReading> swapOutStatistics();
std::optional<platform::CpuTickCounts> cpuTicks();
std::optional<std::vector<platform::CpuTickCounts>> coreTicks(); // in processor order
// used = total − available, never above total; (0, 0, physical memory) without statistics.
MemoryUsage memoryUsage();
MemoryComposition memoryComposition();
quint64 availableMemoryBytes();
// The volume that holds the home directory; all 0 when it cannot be read.
VolumeCapacity rootVolumeCapacity();
// Used never above total; (0, 0) when swap cannot be read.
platform::SwapUsage swapUsage();
// 1 normal, 2 warning, 4 critical; 1 when it cannot be read.
qint64 pressureLevel();

// While one lives on a thread, the memory readers above (vmStatistics, memoryUsage, memoryComposition,
// swapUsage, pressureLevel) called on that thread share one reading, taken at the first of them, instead
// of each reading the system afresh: a pass's figures then agree, and its sources are read once. Readers
// on other threads (the memory cleaner's, between its allocations) still read afresh.
class SharedMemoryReading {
public:
    SharedMemoryReading();
    ~SharedMemoryReading();
    SharedMemoryReading(const SharedMemoryReading&) = delete;
    SharedMemoryReading& operator=(const SharedMemoryReading&) = delete;

private:
    SharedMemoryReading* outer_;
    friend struct SharedMemoryAccess;
    std::optional<platform::MemoryReadings> reading_;
};

// The same computations over given readings, for callers that already hold them.
MemoryUsage memoryUsage(const std::optional<platform::VmReading>& vm, quint64 physicalMemory);
MemoryComposition memoryComposition(const std::optional<platform::VmReading>& vm, quint64 physicalMemory);
VolumeCapacity volumeCapacity(const std::optional<platform::VolumeCapacities>& c);

} // namespace SystemStats
} // namespace kestrova::core
