#pragma once

#include <QtGlobal>
#include <memory>
#include <optional>

namespace kestrova::platform {

// A process's scheduling policy (SCHED_OTHER 0, FIFO 1, RR 2, BATCH 3, IDLE 5, DEADLINE 6) and nice value.
struct ProcessSchedulingInfo {
    int policy = 0;
    int nice = 0;
    bool operator==(const ProcessSchedulingInfo&) const = default;
};

class ProcessScheduling {
public:
    virtual ~ProcessScheduling() = default;
    // nullopt when the process is gone or its record cannot be read.
    virtual std::optional<ProcessSchedulingInfo> read(qint32 pid) const = 0;

    static std::shared_ptr<ProcessScheduling> makeDefault();
};

} // namespace kestrova::platform
