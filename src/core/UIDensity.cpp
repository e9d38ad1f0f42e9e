/*
 * Turns the layout density into its stored name and back; reading compares against toString, so
 * the two directions share one set of names.
 */
#include "core/UIDensity.h"

#include "core/UserDefaults.h"

namespace kestrova::core {

QString toString(UIDensity density) {
    switch (density) {
    case UIDensity::compact: return QStringLiteral("compact");
    case UIDensity::cozy: return QStringLiteral("cozy");
    case UIDensity::comfortable: return QStringLiteral("comfortable");
    }
    return {};
}

UIDensity readUIDensity(const UserDefaults& defaults) {
    const QString key = QStringLiteral("uiDensity");
    if (!defaults.contains(key)) return UIDensity::comfortable;
    // A value that is not a string, such as a number, matches no name and ends as cozy.
    const QString stored = defaults.stringValue(key).value_or(QString());
    for (UIDensity d : {UIDensity::compact, UIDensity::cozy, UIDensity::comfortable})
        if (toString(d) == stored) return d;
    return UIDensity::cozy;
}

} // namespace kestrova::core
