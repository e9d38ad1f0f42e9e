#pragma once

#include "ShotPages.h"

namespace kestrova::shot {

// "reactor": the benchmark reactor gauge at rest, while the fuse burns, igniting and running, side by side.
QList<ShotPage> reactorPages();

} // namespace kestrova::shot
