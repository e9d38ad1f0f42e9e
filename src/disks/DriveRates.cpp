/*
 * Turns two cumulative counter readings into byte rates over the elapsed seconds and mean
 * latencies per operation, each value worked out on its own, so one counter that restarted does
 * not blank the others.
 */
#include "disks/DriveRates.h"

namespace kestrova::disks {
namespace {

// Compared before subtracting, because an unsigned difference below zero would wrap round to a
// huge rate.
double perSecond(quint64 previous, quint64 current, double elapsed) {
    return current >= previous ? static_cast<double>(current - previous) / elapsed : 0.0;
}

double meanMillis(quint64 prevNanos, quint64 nanos, quint64 prevOps, quint64 ops) {
    // With no new operation the division would be by zero; otherwise 6,000,000 ns over 3
    // operations gives 2 ms.
    if (ops <= prevOps || nanos < prevNanos) return 0.0;
    return static_cast<double>(nanos - prevNanos) / static_cast<double>(ops - prevOps) / 1'000'000.0;
}

} // namespace

DriveRates DriveRates::between(const DriveCounters& previous, const DriveCounters& current, double elapsedSeconds) {
    // Also refuses NaN.
    if (!(elapsedSeconds > 0)) return {};
    DriveRates r;
    r.readBytesPerSecond = perSecond(previous.bytesRead, current.bytesRead, elapsedSeconds);
    r.writeBytesPerSecond = perSecond(previous.bytesWritten, current.bytesWritten, elapsedSeconds);
    r.averageReadLatencyMillis = meanMillis(previous.readLatencyNanos, current.readLatencyNanos,
                                            previous.readOperations, current.readOperations);
    r.averageWriteLatencyMillis = meanMillis(previous.writeLatencyNanos, current.writeLatencyNanos,
                                             previous.writeOperations, current.writeOperations);
    return r;
}

} // namespace kestrova::disks
