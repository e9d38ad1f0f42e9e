/*
 * Adds the two byte counts as doubles, where the sum cannot wrap as 64-bit integers could, and
 * puts a sample's disk fields through the same formula.
 */
#include "core/VolumeUse.h"

#include "core/ResourceSnapshot.h"

namespace kestrova::core {

double volumeUsedFraction(quint64 usedBytes, quint64 availableBytes) {
    const double whole = static_cast<double>(usedBytes) + static_cast<double>(availableBytes);
    return whole > 0 ? static_cast<double>(usedBytes) / whole : 0.0;
}

double volumeUsedFraction(const ResourceSnapshot& snapshot) {
    if (snapshot.diskTotalBytes == 0) return 0.0;
    return volumeUsedFraction(snapshot.diskUsedBytes, snapshot.diskFreeBytes);
}

} // namespace kestrova::core
