#pragma once

#include "ShotPages.h"

namespace kestrova::shot {

// "floating-panel" (wide, default and smallest, side by side) and "floating-panel-benchmark": the floating panel's
// window over the real services.
QList<ShotPage> floatingPages();

} // namespace kestrova::shot
