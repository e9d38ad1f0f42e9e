/*
 * Converts a drive bus between its enum value, its stored name, its display label and the free
 * text a system reports for it. Parsing a stored name works by running toString over the list of
 * buses and comparing, so the two directions cannot drift apart. The display labels take no part
 * in parsing.
 */
#include "disks/DriveBus.h"

#include <utility>

namespace kestrova::disks {

// driveBusFromString searches this list, so a bus left out of it could be printed but not read
// back. A new enumerator needs an entry here and a larger array size, in the header too.
const std::array<DriveBus, 10>& allDriveBuses() {
    static const std::array<DriveBus, 10> all{DriveBus::appleFabric, DriveBus::pcie,     DriveBus::usb,
                                              DriveBus::thunderbolt, DriveBus::sata,     DriveBus::sas,
                                              DriveBus::fireWire,    DriveBus::sd,       DriveBus::virtual_,
                                              DriveBus::unknown};
    return all;
}

QString toString(DriveBus bus) {
    switch (bus) {
    case DriveBus::appleFabric: return QStringLiteral("appleFabric");
    case DriveBus::pcie: return QStringLiteral("pcie");
    case DriveBus::usb: return QStringLiteral("usb");
    case DriveBus::thunderbolt: return QStringLiteral("thunderbolt");
    case DriveBus::sata: return QStringLiteral("sata");
    case DriveBus::sas: return QStringLiteral("sas");
    case DriveBus::fireWire: return QStringLiteral("fireWire");
    case DriveBus::sd: return QStringLiteral("sd");
    // The enumerator carries an underscore because virtual is a C++ keyword; the stored name drops
    // it.
    case DriveBus::virtual_: return QStringLiteral("virtual");
    case DriveBus::unknown: return QStringLiteral("unknown");
    }
    // Reached only by a value that matches no enumerator.
    return {};
}

std::optional<DriveBus> driveBusFromString(const QString& text) {
    for (DriveBus b : allDriveBuses())
        if (toString(b) == text) return b;
    return std::nullopt;
}

QString driveBusLabel(DriveBus bus) {
    switch (bus) {
    case DriveBus::appleFabric: return QStringLiteral("Apple Fabric");
    case DriveBus::pcie: return QStringLiteral("PCIe");
    case DriveBus::usb: return QStringLiteral("USB");
    case DriveBus::thunderbolt: return QStringLiteral("Thunderbolt");
    case DriveBus::sata: return QStringLiteral("SATA");
    case DriveBus::sas: return QStringLiteral("SAS");
    case DriveBus::fireWire: return QStringLiteral("FireWire");
    case DriveBus::sd: return QStringLiteral("SD Card");
    case DriveBus::virtual_: return QStringLiteral("Disk Image");
    case DriveBus::unknown: return QStringLiteral("Unknown");
    }
    return {};
}

DriveBus driveBusFromInterconnect(const std::optional<QString>& interconnect) {
    if (!interconnect) return DriveBus::unknown;
    // The order matters: "pci" before "thunderbolt" and "ata" before "sas" decide texts holding both.
    static const std::pair<const char*, DriveBus> table[] = {
        {"apple fabric", DriveBus::appleFabric}, {"pci", DriveBus::pcie},     {"thunderbolt", DriveBus::thunderbolt},
        {"usb", DriveBus::usb},                  {"sata", DriveBus::sata},    {"ata", DriveBus::sata},
        {"sas", DriveBus::sas},                  {"firewire", DriveBus::fireWire},
        {"secure digital", DriveBus::sd},        {"virtual", DriveBus::virtual_},
    };
    // The fragments are lower case, so the text is lowered before the search. "PCI-Express"
    // matches "pci", and "Serial ATA", which does not contain "sata", is caught by "ata".
    const QString text = interconnect->toLower();
    for (const auto& [fragment, bus] : table)
        if (text.contains(QLatin1String(fragment))) return bus;
    return DriveBus::unknown;
}

} // namespace kestrova::disks
