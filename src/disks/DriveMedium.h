#pragma once

#include <QString>
#include <optional>

namespace kestrova::disks {

// What a drive stores on. Stored and printed as the case name.
enum class DriveMedium { solidState, rotational, unknown };

QString toString(DriveMedium medium);
std::optional<DriveMedium> driveMediumFromString(const QString& text);

// "solid" anywhere gives solid state, else "rotational" gives rotational; absent or other is unknown.
DriveMedium driveMediumFromMediumType(const std::optional<QString>& mediumType);

} // namespace kestrova::disks
