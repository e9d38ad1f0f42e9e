#include "progression/RigProfile.h"

#include <QStandardPaths>

namespace kestrova::progression {

QString RigProfile::defaultURL() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Kestrova/rig-profile.json");
}

} // namespace kestrova::progression
