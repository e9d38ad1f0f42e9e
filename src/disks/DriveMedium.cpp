/*
 * Maps a storage medium to and from its stored name, and classifies the free text a system gives
 * for it.
 */
#include "disks/DriveMedium.h"

namespace kestrova::disks {

QString toString(DriveMedium medium) {
    switch (medium) {
    case DriveMedium::solidState: return QStringLiteral("solidState");
    case DriveMedium::rotational: return QStringLiteral("rotational");
    case DriveMedium::unknown: return QStringLiteral("unknown");
    }
    return {};
}

std::optional<DriveMedium> driveMediumFromString(const QString& text) {
    // The comparison is exact and case-sensitive. A new medium must join this list, or its stored
    // name will not parse.
    for (DriveMedium m : {DriveMedium::solidState, DriveMedium::rotational, DriveMedium::unknown})
        if (toString(m) == text) return m;
    return std::nullopt;
}

DriveMedium driveMediumFromMediumType(const std::optional<QString>& mediumType) {
    if (!mediumType) return DriveMedium::unknown;
    const QString text = mediumType->toLower();
    // Tested first, so a text holding both words counts as solid state.
    if (text.contains(QLatin1String("solid"))) return DriveMedium::solidState;
    if (text.contains(QLatin1String("rotational"))) return DriveMedium::rotational;
    return DriveMedium::unknown;
}

} // namespace kestrova::disks
