/*
 * Turns the platform layer's link statistics into Qt-typed records. The counters and the addresses
 * come from two separate platform reads, which are joined by interface name at the end. Nothing is
 * cached, so each call reads the platform again and the totals stay cumulative.
 */
#include "network/InterfaceCounters.h"

#include "platform/LinkStats.h"
#include "platform/Port.h"

namespace kestrova::network {
namespace {

// Absent means the interface's name has to decide. No hint maps to thunderbolt, awdl or hotspot,
// so those kinds cannot come from here.
std::optional<InterfaceKind> kindFor(platform::LinkKindHint hint) {
    switch (hint) {
    case platform::LinkKindHint::loopback: return InterfaceKind::loopback;
    case platform::LinkKindHint::wifi: return InterfaceKind::wifi;
    case platform::LinkKindHint::bridge: return InterfaceKind::bridge;
    case platform::LinkKindHint::vpn: return InterfaceKind::vpn;
    case platform::LinkKindHint::internalBus: return InterfaceKind::internalBus;
    case platform::LinkKindHint::ethernet: return InterfaceKind::ethernet;
    case platform::LinkKindHint::none: break;
    }
    return std::nullopt;
}

} // namespace

QHash<QString, QStringList> InterfaceCounters::addressesByName() {
    QHash<QString, QStringList> table;
    for (const auto& [name, list] : platform::port<platform::LinkStats>().addresses()) {
        // The lookup creates the entry on first use, so an interface with no addresses still gets
        // a key with an empty list.
        QStringList& texts = table[QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))];
        for (const auto& address : list) texts.append(QString::fromStdString(address));
    }
    return table;
}

QList<InterfaceCounters> InterfaceCounters::readAll() {
    QList<InterfaceCounters> records;
    for (const auto& link : platform::port<platform::LinkStats>().readAll()) {
        InterfaceCounters c;
        // Invalid UTF-8 is replaced; an empty name is no usable record.
        c.name = QString::fromUtf8(link.name.data(), static_cast<qsizetype>(link.name.size()));
        if (c.name.isEmpty()) continue;
        c.packetsIn = link.packetsIn;
        c.packetsOut = link.packetsOut;
        c.bytesIn = link.bytesIn;
        c.bytesOut = link.bytesOut;
        c.errorsIn = link.errorsIn;
        c.errorsOut = link.errorsOut;
        c.drops = link.drops;
        c.multicastIn = link.multicastIn;
        c.multicastOut = link.multicastOut;
        c.collisions = link.collisions;
        c.mtu = link.mtu;
        c.linkSpeed = link.linkSpeed;
        c.kindHint = kindFor(link.kindHint);
        records.append(std::move(c));
    }
    // Read once for the whole batch rather than per record. Both sides decode names in the same
    // way, so a name with replaced bytes still finds its addresses; a name missing from the table
    // gets an empty list.
    const auto addresses = addressesByName();
    for (auto& record : records) record.addresses = addresses.value(record.name);
    return records;
}

} // namespace kestrova::network
