#pragma once

#include <QString>

namespace kestrova::core {

class UserDefaults;

// How tightly the interface is laid out; stored under "uiDensity" as the case name.
enum class UIDensity { compact, cozy, comfortable };

QString toString(UIDensity density);

// Absent gives the default, comfortable; a stored value that names no density gives cozy.
UIDensity readUIDensity(const UserDefaults& defaults);

} // namespace kestrova::core
