/*
 * Maps startup item origins to their text and back; the reverse lookup compares against rawValue()
 * itself, so the two directions cannot disagree, and matching is case-sensitive.
 */
#include "core/LaunchItemOrigin.h"

namespace kestrova::core {

QString rawValue(LaunchItemOrigin o) {
    switch (o) {
    case LaunchItemOrigin::user:
        return QStringLiteral("user");
    case LaunchItemOrigin::installed:
        return QStringLiteral("installed");
    case LaunchItemOrigin::system:
        return QStringLiteral("system");
    }
    return {};
}

std::optional<LaunchItemOrigin> launchItemOriginFromRaw(const QString& raw) {
    for (LaunchItemOrigin o : allLaunchItemOrigins)
        if (rawValue(o) == raw) return o;
    return std::nullopt;
}

} // namespace kestrova::core
