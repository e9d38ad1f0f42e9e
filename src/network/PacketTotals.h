/*
 * A plain value holding machine-wide rates and running counts, which starts at zero and compares
 * member by member.
 */
#pragma once

#include <QtGlobal>

namespace kestrova::network {

// Sums over the interfaces that count toward the machine's traffic.
struct PacketTotals {
    double packetsInPerSecond = 0;
    double packetsOutPerSecond = 0;
    double bytesInPerSecond = 0;
    double bytesOutPerSecond = 0;
    double errorsPerSecond = 0;
    double dropsPerSecond = 0;
    quint64 packetsIn = 0;
    quint64 packetsOut = 0;
    quint64 bytesIn = 0;
    quint64 bytesOut = 0;
    quint64 errorsIn = 0;
    quint64 errorsOut = 0;
    quint64 drops = 0;

    static const PacketTotals zero;

    bool operator==(const PacketTotals&) const = default;
};

// Defined here because the type is still incomplete inside its own body.
inline constexpr PacketTotals PacketTotals::zero{};

} // namespace kestrova::network
