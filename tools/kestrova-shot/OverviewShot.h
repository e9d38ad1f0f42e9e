#pragma once

#include "ShotPages.h"

namespace kestrova::shot {

// The Overview section over the real services of this machine after a few seconds of sampling; the
// battery page gives the power monitor a discharging stand-in battery instead of this machine's.
QImage renderOverviewSection(ShotOptions& options);
QImage renderOverviewBatterySection(ShotOptions& options);

} // namespace kestrova::shot
