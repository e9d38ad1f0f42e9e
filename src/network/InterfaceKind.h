#pragma once

#include <QObject>
#include <QString>
#include <QStringView>
#include <array>

namespace kestrova::network {

namespace interface_kind {
Q_NAMESPACE
// The kind of link a network interface is.
enum class InterfaceKind { wifi, ethernet, thunderbolt, bridge, loopback, vpn, awdl, hotspot, internalBus, other };
Q_ENUM_NS(InterfaceKind)

// The kind from a BSD interface name ("en0", "utun3"); names compare with case. Never `thunderbolt`.
InterfaceKind forBSDName(QStringView name);
QString label(InterfaceKind kind);
QString symbol(InterfaceKind kind); // the symbol name of the icon table
QString rawValue(InterfaceKind kind);
} // namespace interface_kind
using interface_kind::InterfaceKind;

inline constexpr std::array<InterfaceKind, 10> allInterfaceKinds{
    InterfaceKind::wifi,     InterfaceKind::ethernet, InterfaceKind::thunderbolt, InterfaceKind::bridge,
    InterfaceKind::loopback, InterfaceKind::vpn,      InterfaceKind::awdl,        InterfaceKind::hotspot,
    InterfaceKind::internalBus, InterfaceKind::other};

} // namespace kestrova::network
