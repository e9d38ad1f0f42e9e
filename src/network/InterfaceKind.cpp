/*
 * Sorts network interfaces into kinds by their BSD name and supplies the texts that go with each
 * kind. Classification is a chain of tests in which the first match wins, and an unmatched name
 * becomes `other`. The three text functions are independent switches over the same enum: one for
 * people, one for icons, one for a plain identifier. All of them are pure functions, so they can
 * be called in any order.
 */
#include "network/InterfaceKind.h"

#include <initializer_list>

namespace kestrova::network::interface_kind {

namespace {
// Compares with case and stops at the first hit; an empty name matches none of the prefixes passed
// in this file.
bool startsWithAny(QStringView name, std::initializer_list<const char16_t*> prefixes) {
    for (const char16_t* p : prefixes)
        if (name.startsWith(QStringView(p))) return true;
    return false;
}
} // namespace

// Loopback and Wi-Fi need the exact name, while the other rules take a prefix: "lo0" is loopback
// but "lo1" falls through to `other`, and "bridge100" is a bridge.
InterfaceKind forBSDName(QStringView name) {
    if (name == u"lo0") return InterfaceKind::loopback;
    if (startsWithAny(name, {u"awdl", u"llw"})) return InterfaceKind::awdl;
    if (startsWithAny(name, {u"utun", u"ipsec", u"ppp", u"gif", u"stf"})) return InterfaceKind::vpn;
    if (name.startsWith(u"bridge")) return InterfaceKind::bridge;
    if (startsWithAny(name, {u"anpi", u"pktap", u"vmenet"})) return InterfaceKind::internalBus;
    if (name.startsWith(u"ap")) return InterfaceKind::hotspot;
    // Must stay ahead of the "en" prefix test, which would otherwise claim "en0" as Ethernet.
    // "en1" goes on to that test and becomes Ethernet.
    if (name == u"en0") return InterfaceKind::wifi;
    if (name.startsWith(u"en")) return InterfaceKind::ethernet;
    return InterfaceKind::other;
}

// The switch has no default label, so a compiler can warn when a new enumerator lacks a case;
// until one is added, that kind reads "Other".
QString label(InterfaceKind kind) {
    switch (kind) {
    case InterfaceKind::wifi: return QStringLiteral("Wi-Fi");
    case InterfaceKind::ethernet: return QStringLiteral("Ethernet");
    case InterfaceKind::thunderbolt: return QStringLiteral("Thunderbolt");
    case InterfaceKind::bridge: return QStringLiteral("Bridge");
    case InterfaceKind::loopback: return QStringLiteral("Loopback");
    case InterfaceKind::vpn: return QStringLiteral("VPN tunnel");
    case InterfaceKind::awdl: return QStringLiteral("AirDrop");
    case InterfaceKind::hotspot: return QStringLiteral("Personal Hotspot");
    case InterfaceKind::internalBus: return QStringLiteral("Internal");
    case InterfaceKind::other: break;
    }
    return QStringLiteral("Other");
}

// These strings are lookup keys, not display text, so changing one here needs the matching icon
// entry to change too. `other` shares the generic "network" symbol.
QString symbol(InterfaceKind kind) {
    switch (kind) {
    case InterfaceKind::wifi: return QStringLiteral("wifi");
    case InterfaceKind::ethernet: return QStringLiteral("cable.connector");
    case InterfaceKind::thunderbolt: return QStringLiteral("bolt.horizontal");
    case InterfaceKind::bridge: return QStringLiteral("arrow.triangle.branch");
    case InterfaceKind::loopback: return QStringLiteral("arrow.uturn.left");
    case InterfaceKind::vpn: return QStringLiteral("lock.shield");
    case InterfaceKind::awdl: return QStringLiteral("shareplay");
    case InterfaceKind::hotspot: return QStringLiteral("personalhotspot");
    case InterfaceKind::internalBus: return QStringLiteral("cpu");
    case InterfaceKind::other: break;
    }
    return QStringLiteral("network");
}

// Spelled exactly like the enumerators, including the capital in "internalBus", and independent of
// the wording in label().
QString rawValue(InterfaceKind kind) {
    switch (kind) {
    case InterfaceKind::wifi: return QStringLiteral("wifi");
    case InterfaceKind::ethernet: return QStringLiteral("ethernet");
    case InterfaceKind::thunderbolt: return QStringLiteral("thunderbolt");
    case InterfaceKind::bridge: return QStringLiteral("bridge");
    case InterfaceKind::loopback: return QStringLiteral("loopback");
    case InterfaceKind::vpn: return QStringLiteral("vpn");
    case InterfaceKind::awdl: return QStringLiteral("awdl");
    case InterfaceKind::hotspot: return QStringLiteral("hotspot");
    case InterfaceKind::internalBus: return QStringLiteral("internalBus");
    case InterfaceKind::other: break;
    }
    return QStringLiteral("other");
}

} // namespace kestrova::network::interface_kind
