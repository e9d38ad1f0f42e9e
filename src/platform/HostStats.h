#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>
#include <vector>

namespace kestrova::platform {

// Cumulative processor ticks of one reading (all cores together, or one core).
struct CpuTickCounts {
    quint64 user = 0;
    quint64 system = 0;
    quint64 nice = 0;
    quint64 idle = 0;

    quint64 used() const { return user + system + nice; }
    quint64 total() const { return used() + idle; }
};

// Page counts of one virtual-memory reading, in the categories the memory composition splits into.
// Every count is in pages of pageSize bytes; availableBytes is the kernel's own estimate of memory
// that can be handed out without swapping.
struct VmReading {
    quint64 pageSize = 4096;
    quint64 freeCount = 0;
    quint64 activeCount = 0;
    quint64 inactiveCount = 0;
    quint64 wireCount = 0;
    quint64 purgeableCount = 0;
    quint64 speculativeCount = 0;
    quint64 compressorCount = 0;
    quint64 externalCount = 0; // file-backed pages among active + inactive
    quint64 swapouts = 0;      // pages swapped out since boot
    quint64 availableBytes = 0;
};

struct SwapUsage {
    quint64 totalBytes = 0;
    quint64 usedBytes = 0;
};

// Capacities of the volume that holds the home directory; absent values are ones the filesystem
// does not report.
struct VolumeCapacities {
    std::optional<quint64> totalBytes;
    std::optional<quint64> availableBytes;
    std::optional<quint64> importantUsageBytes;
    // Space in use where the filesystem counts it apart from what is left: blocks kept in reserve
    // (for root) are then neither used nor available.
    std::optional<quint64> usedBytes;
};

// The memory figures of one moment, as the separate readers below give them.
struct MemoryReadings {
    std::optional<VmReading> vm;
    quint64 physicalMemory = 0;
    std::optional<SwapUsage> swap;
    std::optional<qint64> pressureLevel;
};

// Host-wide statistics, read afresh on every call. Readers never throw: unreadable sources are absent.
class HostStats {
public:
    virtual ~HostStats() = default;
    virtual std::optional<CpuTickCounts> cpuTicks() = 0;
    virtual std::optional<std::vector<CpuTickCounts>> coreTicks() = 0; // in processor order
    virtual std::optional<VmReading> vmReading() = 0;
    // What the swap-out rate reads on every pass: a reading of which only pageSize and swapouts count. A
    // reader that has them apart from the other counts reads only those, and leaves the rest 0.
    virtual std::optional<VmReading> swapOutReading() { return vmReading(); }
    virtual quint64 physicalMemory() = 0; // bytes; 0 when unknown
    virtual std::optional<SwapUsage> swapUsage() = 0;
    virtual std::optional<qint64> pressureLevel() = 0; // 1 normal, 2 warning, 4 critical
    // All the memory figures at once; a reader that shares its sources among them reads each once.
    virtual MemoryReadings memoryReadings() { return {vmReading(), physicalMemory(), swapUsage(), pressureLevel()}; }
    virtual std::optional<VolumeCapacities> volumeCapacities() = 0;
    // When the machine booted, in seconds since 1970; absent when unknown or not positive.
    virtual std::optional<qint64> bootTime() = 0;

    static std::shared_ptr<HostStats> makeDefault();
};

} // namespace kestrova::platform
