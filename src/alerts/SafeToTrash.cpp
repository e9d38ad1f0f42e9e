#include "alerts/SafeToTrash.h"

#include "core/PathCanonical.h"

#include <QDir>

namespace kestrova::alerts {

std::optional<QString> adviceTrashPath(const QUrl& url, const QStringList& allowedRoots,
                                       const core::TrashSafety& safety) {
    const auto entry = core::movedEntry(url);
    if (!entry || safety.home.isEmpty()) return std::nullopt;
    QStringList roots{safety.home};
    for (const QString& r : allowedRoots) roots << core::canonicalOf(r);
    auto inside = [&](const QString& p) {
        for (const QString& root : roots)
            if (!root.isEmpty() && core::isPathStrictlyInside(p, root)) return true;
        return false;
    };
    if (!inside(entry->resolved) || !inside(entry->moved)) return std::nullopt;
    return safety.trashPath(url);
}

QStringList advisorTrashRoots(const core::TrashSafety& safety, const QString& temporaryFolder) {
    QStringList roots;
    const QString t = core::canonicalOf(temporaryFolder);
    // A temporary folder pointed at "/", the home, a user folder or a system folder would make almost
    // anything "temporary"; such a setting is ignored rather than trusted.
    if (!t.isEmpty() && t == QDir::cleanPath(temporaryFolder) && !safety.rootRefusal(t)) roots << t;
    for (const QString& standard : {QStringLiteral("/tmp"), QStringLiteral("/var/tmp")})
        if (!roots.contains(standard)) roots << standard;
    return roots;
}

} // namespace kestrova::alerts
