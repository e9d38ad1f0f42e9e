#pragma once

#include <QString>
#include <array>
#include <optional>

namespace kestrova::disks {

// How a drive is attached. Stored and printed as the case name.
enum class DriveBus { appleFabric, pcie, usb, thunderbolt, sata, sas, fireWire, sd, virtual_, unknown };

const std::array<DriveBus, 10>& allDriveBuses();

QString toString(DriveBus bus);
// Only the stored case names construct a bus ("pcie", not "PCIe").
std::optional<DriveBus> driveBusFromString(const QString& text);
QString driveBusLabel(DriveBus bus);

// Classifies an interconnect text by the first fragment it contains; absent or unmatched is unknown.
DriveBus driveBusFromInterconnect(const std::optional<QString>& interconnect);

} // namespace kestrova::disks
