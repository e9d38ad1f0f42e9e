#pragma once

#include <QString>
#include <array>

namespace kestrova::network {

// A socket's transport; `other` covers raw, divert and system sockets.
enum class ConnectionProtocol { tcp, udp, quic, icmp, other };

inline constexpr std::array<ConnectionProtocol, 5> allConnectionProtocols{
    ConnectionProtocol::tcp, ConnectionProtocol::udp, ConnectionProtocol::quic, ConnectionProtocol::icmp,
    ConnectionProtocol::other};

// The case name, which is also its stored form.
QString rawValue(ConnectionProtocol proto);

} // namespace kestrova::network
