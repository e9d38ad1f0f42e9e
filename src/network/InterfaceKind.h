#pragma once

#include <QString>
#include <QStringView>
#include <array>

namespace kestrova::network {

// The kind of link a network interface is.
enum class InterfaceKind { wifi, ethernet, thunderbolt, bridge, loopback, vpn, awdl, hotspot, internalBus, other };

inline constexpr std::array<InterfaceKind, 10> allInterfaceKinds{
    InterfaceKind::wifi,     InterfaceKind::ethernet, InterfaceKind::thunderbolt, InterfaceKind::bridge,
    InterfaceKind::loopback, InterfaceKind::vpn,      InterfaceKind::awdl,        InterfaceKind::hotspot,
    InterfaceKind::internalBus, InterfaceKind::other};

namespace interface_kind {
// The kind from a BSD interface name ("en0", "utun3"); names compare with case. Never `thunderbolt`.
InterfaceKind forBSDName(QStringView name);
QString label(InterfaceKind kind);
QString symbol(InterfaceKind kind); // the symbol name of the icon table
QString rawValue(InterfaceKind kind);
} // namespace interface_kind

} // namespace kestrova::network
