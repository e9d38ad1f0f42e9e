#include "disks/TransferTracker.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrova::disks {
namespace {

constexpr quint64 kMax = std::numeric_limits<quint64>::max();

// rate × interval as whole bytes toward zero; negative or not finite counts nothing, and a count that
// would pass 64 bits stays at the largest.
quint64 addBytes(quint64 total, double rate, double interval) {
    const double product = rate * interval;
    if (!std::isfinite(product) || product <= 0) return total;
    // 2^64 as a double; anything at or above it does not fit.
    if (product >= 18446744073709551616.0) return kMax;
    const auto bytes = static_cast<quint64>(product);
    return bytes > kMax - total ? kMax : total + bytes;
}

} // namespace

void TransferTracker::update(const DriveRates& rates, double interval, const QDateTime& now) {
    const double combined = rates.readBytesPerSecond + rates.writeBytesPerSecond;
    // NaN compares false, so it is quiet.
    if (combined >= busyThreshold) {
        quietSamples = 0;
        DriveTransfer t = current.value_or(DriveTransfer{now, std::nullopt, 0, 0, 0, 0});
        t.bytesRead = addBytes(t.bytesRead, rates.readBytesPerSecond, interval);
        t.bytesWritten = addBytes(t.bytesWritten, rates.writeBytesPerSecond, interval);
        t.peakBytesPerSecond = std::max(t.peakBytesPerSecond, combined);
        t.seconds += interval;
        current = t;
        return;
    }
    if (!current) return;
    ++quietSamples;
    if (quietSamples < quietSamplesToEnd) {
        current->seconds += interval;
        return;
    }
    current->endedAt = now;
    last = std::move(current);
    current.reset();
    quietSamples = 0;
}

} // namespace kestrova::disks
