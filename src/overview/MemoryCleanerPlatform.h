#pragma once

#include "platform/MemoryRegions.h"

#include <QDateTime>
#include <QObject>
#include <QtGlobal>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace kestrova::overview {

// Everything the memory cleaner asks of the system, in one seam so tests can drive a run with a fake
// allocator, fake memory figures and their own clock. Readers may be called from the cleaner's threads;
// after() is called on the main thread only.
class MemoryCleanerPlatform {
public:
    virtual ~MemoryCleanerPlatform() = default;

    // 1 normal, 2 warning, 4 critical; nullopt when the level cannot be read.
    virtual std::optional<int> pressureLevel() = 0;
    // Free memory in bytes (free pages × page size); nullopt when the statistics cannot be read.
    virtual std::optional<quint64> freeMemoryBytes() = 0;
    // Memory the kernel could hand out without swapping; 0 when unreadable.
    virtual quint64 availableMemoryBytes() = 0;
    virtual quint64 physicalMemoryBytes() = 0;
    // Room left under this process's control-group limit; nullopt when there is no limit.
    virtual std::optional<quint64> cgroupHeadroomBytes() = 0;
    virtual platform::MemoryRegions& regions() = 0;

    virtual std::chrono::steady_clock::time_point steadyNow() = 0;
    virtual QDateTime now() = 0;
    // The settling pause on the cleaner's run thread.
    virtual void settle(std::chrono::milliseconds pause) = 0;
    // Runs task on the main thread after a delay, unless context is gone by then.
    virtual void after(std::chrono::milliseconds delay, QObject* context, std::function<void()> task) = 0;

    // The real system: the HostStats, CgroupMemory, MemoryRegions and Clock ports and Qt timers.
    static std::shared_ptr<MemoryCleanerPlatform> makeDefault();
};

} // namespace kestrova::overview
