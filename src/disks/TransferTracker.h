#pragma once

#include "disks/DriveRates.h"
#include "disks/DriveTransfer.h"

#include <optional>

namespace kestrova::disks {

// Turns one drive's per-sample rates into transfer events.
struct TransferTracker {
    // Combined read plus write rate that counts as busy: 8 MiB/s.
    static constexpr double busyThreshold = 8'388'608.0;
    static constexpr qint64 quietSamplesToEnd = 3;

    std::optional<DriveTransfer> current;
    std::optional<DriveTransfer> last;
    qint64 quietSamples = 0;
    bool operator==(const TransferTracker&) const = default;

    // interval: seconds since the previous sample, greater than 0.
    void update(const DriveRates& rates, double interval, const QDateTime& now);
};

} // namespace kestrova::disks
