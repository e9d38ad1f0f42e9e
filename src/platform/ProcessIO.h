#pragma once

#include <QtGlobal>
#include <memory>
#include <vector>

namespace kestrova::platform {

// Lifetime counters of one process: storage-layer bytes, processor time and the scheduling that
// decides which work class that time belongs to.
struct ProcessIOCounters {
    quint64 readBytes = 0;
    quint64 writeBytes = 0;
    quint64 cpuNanos = 0;
    int policy = 0; // SCHED_OTHER 0, FIFO 1, RR 2, BATCH 3, IDLE 5, DEADLINE 6
    int nice = 0;
    // How long before the bytes the processor time, policy and nice were read (0: at the same moment).
    qint64 cpuAgeMs = 0;
    bool operator==(const ProcessIOCounters&) const = default;
};

// restricted: the kernel refused the counters (another user's or a non-dumpable process);
// gone: the process ended between listing and reading, which is not a refusal.
enum class ProcessIOStatus { ok, restricted, gone };

struct ProcessIOReading {
    ProcessIOStatus status = ProcessIOStatus::gone;
    ProcessIOCounters counters;
};

class ProcessIO {
public:
    virtual ~ProcessIO() = default;
    // Positive process ids in the kernel's listing order.
    virtual std::vector<qint32> listPIDs() = 0;
    virtual ProcessIOReading read(qint32 pid) = 0;

    static std::shared_ptr<ProcessIO> makeDefault();
};

} // namespace kestrova::platform
