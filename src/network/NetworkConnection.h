#pragma once

#include "network/ConnectionProtocol.h"
#include "network/Endpoint.h"
#include "network/TCPState.h"

#include <QString>
#include <optional>

namespace kestrova::network {

// One socket of one sample, with its rates against the sample before.
struct NetworkConnection {
    QString id; // stable across samples: pid, "|", the socket's token (and "#n" where tokens repeat)
    qint32 pid = 0;
    QString processName;
    ConnectionProtocol proto = ConnectionProtocol::other;
    bool isIPv6 = false;
    Endpoint local;
    Endpoint remote;
    std::optional<QString> interfaceName;
    TCPState state = TCPState::none;
    quint64 bytesIn = 0; // 0 when not reported
    quint64 bytesOut = 0;
    double rateIn = 0; // bytes per second
    double rateOut = 0;
    std::optional<quint64> retransmittedBytes;
    std::optional<quint64> duplicateBytes;
    std::optional<quint64> outOfOrderBytes;
    std::optional<double> roundTripMillis;        // never negative
    std::optional<QString> congestionAlgorithm;  // never empty

    // The share of sent bytes that were sent again, 0…1; 0 without a retransmit count or without sent bytes.
    double retransmitShare() const;

    bool operator==(const NetworkConnection&) const = default;
};

} // namespace kestrova::network
