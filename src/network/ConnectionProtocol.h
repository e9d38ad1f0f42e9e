#pragma once

#include <QObject>
#include <QString>
#include <array>

namespace kestrova::network {

namespace connection_protocol {
Q_NAMESPACE
// A socket's transport; `other` covers raw, divert and system sockets.
enum class ConnectionProtocol { tcp, udp, quic, icmp, other };
Q_ENUM_NS(ConnectionProtocol)

// The case name, which is also its stored form.
QString rawValue(ConnectionProtocol proto);
} // namespace connection_protocol
using connection_protocol::ConnectionProtocol;

inline constexpr std::array<ConnectionProtocol, 5> allConnectionProtocols{
    ConnectionProtocol::tcp, ConnectionProtocol::udp, ConnectionProtocol::quic, ConnectionProtocol::icmp,
    ConnectionProtocol::other};

} // namespace kestrova::network
