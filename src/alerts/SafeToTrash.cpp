#include "alerts/SafeToTrash.h"

#include "core/PathCanonical.h"
#include "core/TrashSafety.h"

#include <QDir>

namespace kestrova::alerts {
namespace {

using core::canonicalPath;
using core::isPathSameOrInside;

QString canonical(const QString& path) {
    if (path.isEmpty() || !QDir::isAbsolutePath(path)) return {};
    return canonicalPath(QUrl::fromLocalFile(path));
}

// The home's own folders, canonical, so a ~/.ssh that is a link is judged where it leads.
QString inHome(const QString& h, const char* relative) {
    const QString c = canonical(h + QLatin1Char('/') + QLatin1String(relative));
    return c.isEmpty() ? h + QLatin1Char('/') + QLatin1String(relative) : c;
}

// At or under a folder that is the system's or holds secrets.
bool inRefusedPlace(const QString& p, const QString& h) {
    static const char* const system[] = {"/etc", "/usr", "/bin", "/sbin", "/opt", "/boot", "/dev", "/proc",
                                         "/sys", "/run", "/srv", "/snap", "/root"};
    for (const char* prefix : system)
        if (isPathSameOrInside(p, QLatin1String(prefix))) return true;
    // /lib, /lib32, /lib64, /libx32 and whatever other library folder the distribution keeps at the top.
    if (p.startsWith(QLatin1String("/lib"))) return true;
    if (isPathSameOrInside(p, QStringLiteral("/var")) && !core::isPathStrictlyInside(p, QStringLiteral("/var/tmp")))
        return true;
    for (const char* secret : {".ssh", ".gnupg", ".local/share/keyrings"})
        if (isPathSameOrInside(p, inHome(h, secret))) return true;
    return false;
}

bool refusedAsWhole(const QString& p, const QString& h) {
    if (p == QLatin1String("/") || p == h) return true;
    for (const char* whole : {"/home", "/media", "/mnt"})
        if (p == QLatin1String(whole)) return true;
    for (const char* base : {".config", ".local", ".local/share", ".cache"})
        if (p == inHome(h, base)) return true;
    return false;
}

} // namespace

bool isSafeToTrash(const QUrl& url, const QString& home, const QStringList& allowedRoots,
                   const std::optional<QString>& excluding) {
    const QString p = canonicalPath(url);
    const QString h = canonical(home);
    if (p.isEmpty() || h.isEmpty()) return false;
    if (refusedAsWhole(p, h) || inRefusedPlace(p, h)) return false;

    QStringList roots{h};
    for (const QString& r : allowedRoots) roots << canonical(r);
    bool inside = false;
    for (const QString& root : roots)
        if (!root.isEmpty() && p != root && isPathSameOrInside(p, root)) inside = true;
    if (!inside) return false;

    if (excluding) {
        const QString e = canonical(*excluding);
        if (!e.isEmpty() && isPathSameOrInside(p, e)) return false;
    }
    return true;
}

QStringList advisorTrashRoots(const QString& home, const QString& temporaryFolder) {
    QStringList roots;
    const QString h = canonical(home);
    const QString t = canonical(temporaryFolder);
    // A temporary folder pointed at "/", the home's parent or a system folder would make almost anything
    // "temporary"; such a setting is ignored rather than trusted.
    const bool usable = !t.isEmpty() && t == QDir::cleanPath(temporaryFolder) && t != QLatin1String("/") &&
                        !(h.isEmpty() || isPathSameOrInside(h, t)) && !inRefusedPlace(t, h.isEmpty() ? t : h);
    if (usable) roots << t;
    roots << QStringLiteral("/tmp") << QStringLiteral("/var/tmp");
    return roots;
}

} // namespace kestrova::alerts
