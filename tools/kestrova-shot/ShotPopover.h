#pragma once

#include "ShotPages.h"

namespace kestrova::shot {

// "popover" and "popover-gate": the tray popover over the real services, past the agreement or before
// it, at the three densities side by side.
QList<ShotPage> popoverPages();

} // namespace kestrova::shot
