/*
 * Formats a link speed with decimal units, not powers of 1024.
 */
#include "network/NetworkInterfaceSample.h"

namespace kestrova::network {

std::optional<QString> NetworkInterfaceSample::linkSpeedText() const {
    if (linkSpeedBitsPerSecond == 0) return std::nullopt;
    const double megabits = static_cast<double>(linkSpeedBitsPerSecond) / 1'000'000.0;
    // 2,500,000,000 bits per second is 2500 megabits and prints as "2.5 Gb/s".
    if (megabits >= 1000) return QString::asprintf("%.1f Gb/s", megabits / 1000.0);
    return QString::asprintf("%.0f Mb/s", megabits);
}

} // namespace kestrova::network
