#pragma once

#include "ShotPages.h"

namespace kestrova::shot {

// One page per dashboard section, named by the section's raw value ("overview", "settings", …): the
// real window over the real services, past the agreement, after a few seconds of sampling.
QList<ShotPage> dashboardPages();

} // namespace kestrova::shot
