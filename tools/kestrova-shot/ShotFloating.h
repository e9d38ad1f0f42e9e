#pragma once

#include "ShotPages.h"

namespace kestrova::shot {

// "floating-panel" (wide, default and smallest, side by side) and "floating-panel-benchmark": the floating panel's
// window over the real services; "floating-panel-benchmark-fuse", "-running" and "-result" show its benchmark page
// during a fuse, during a run and after one (the runs are of a stand-in suite, so the shots take seconds).
QList<ShotPage> floatingPages();

} // namespace kestrova::shot
