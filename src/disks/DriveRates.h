#pragma once

#include "disks/DriveCounters.h"

namespace kestrova::disks {

// Rates between two counter readings; all zeros is "no measurement".
struct DriveRates {
    double readBytesPerSecond = 0;
    double writeBytesPerSecond = 0;
    double averageReadLatencyMillis = 0;
    double averageWriteLatencyMillis = 0;
    bool operator==(const DriveRates&) const = default;

    // A counter that went backwards gives 0 for its value; so does an elapsed time that is not positive.
    static DriveRates between(const DriveCounters& previous, const DriveCounters& current, double elapsedSeconds);
};

} // namespace kestrova::disks
