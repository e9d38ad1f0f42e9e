#pragma once

#include <QtGlobal>

namespace kestrova::disks {

// A drive's cumulative block-storage counters since it appeared.
struct DriveCounters {
    quint64 bytesRead = 0;
    quint64 bytesWritten = 0;
    quint64 readOperations = 0;
    quint64 writeOperations = 0;
    quint64 readLatencyNanos = 0;
    quint64 writeLatencyNanos = 0;
    bool operator==(const DriveCounters&) const = default;
};

} // namespace kestrova::disks
