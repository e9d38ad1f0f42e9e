/*
 * Maps a transport to the lower-case word it is stored under; it holds no state and cannot fail.
 */
#include "network/ConnectionProtocol.h"

namespace kestrova::network::connection_protocol {

QString rawValue(ConnectionProtocol proto) {
    switch (proto) {
    case ConnectionProtocol::tcp: return QStringLiteral("tcp");
    case ConnectionProtocol::udp: return QStringLiteral("udp");
    case ConnectionProtocol::quic: return QStringLiteral("quic");
    case ConnectionProtocol::icmp: return QStringLiteral("icmp");
    // Leaves the switch for the shared return, so a value outside the enumerators also gives
    // "other".
    case ConnectionProtocol::other: break;
    }
    return QStringLiteral("other");
}

} // namespace kestrova::network::connection_protocol
