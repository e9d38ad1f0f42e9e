#pragma once

#include "progression/RigStats.h"

#include <QString>

namespace kestrova::progression {

// The stored progression profile.
struct RigProfile {
    qint64 xp = 0;
    RigStats stats;

    // "rig-profile.json" in the program's data folder.
    static QString defaultURL();
};

} // namespace kestrova::progression
