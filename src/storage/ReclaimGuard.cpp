#include "storage/ReclaimGuard.h"

#include "core/PathCanonical.h"

#include <QDir>

namespace kestrova::storage {
using core::ReclaimRank;
using core::canonicalPath;
using core::isPathStrictlyInside;

namespace {

QString canonicalOf(const QString& path) {
    if (path.isEmpty() || !QDir::isAbsolutePath(path)) return {};
    return canonicalPath(QUrl::fromLocalFile(path));
}

} // namespace

QStringList reclaimProtectedRoots(const QString& h) {
    QStringList roots{QStringLiteral("/"), h};
    for (const char* relative : {".local", ".local/share", ".local/state", ".config", ".cache"})
        roots << h + QLatin1Char('/') + QLatin1String(relative);
    for (const char* system : {"/home", "/usr", "/etc", "/var", "/opt", "/root", "/boot", "/srv"})
        roots << QLatin1String(system);
    return roots;
}

std::optional<QString> reclaimTrashPath(const QUrl& entryUrl, const StorageLocation& location, ReclaimRank entryRank,
                                        const QString& homePath, const std::optional<QString>& bundlePath,
                                        const core::TrashSafety& safety) {
    if (location.rank == ReclaimRank::protected_) return std::nullopt;
    if (location.method.kind != ReclaimMethod::Kind::trashContents) return std::nullopt;
    if (entryRank == ReclaimRank::protected_) return std::nullopt;
    if (!entryUrl.isLocalFile()) return std::nullopt;

    const QString e = canonicalPath(entryUrl);
    const QString r = canonicalOf(location.path);
    const QString h = canonicalOf(homePath);
    if (e.isEmpty() || r.isEmpty() || h.isEmpty()) return std::nullopt;
    if (!isPathStrictlyInside(e, h) || !isPathStrictlyInside(r, h)) return std::nullopt;

    const QStringList roots = reclaimProtectedRoots(h);
    if (roots.contains(e) || roots.contains(r)) return std::nullopt;
    if (e == r) return std::nullopt;

    // The entry's own name, as the listing gave it: never empty, ".", ".." or with a slash.
    QString local = entryUrl.toLocalFile();
    while (local.size() > 1 && local.endsWith(QLatin1Char('/'))) local.chop(1);
    const qsizetype slash = local.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) return std::nullopt;
    const QString name = local.mid(slash + 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return std::nullopt;
    const QString parent = canonicalOf(slash == 0 ? QStringLiteral("/") : local.left(slash));
    if (parent != r) return std::nullopt;

    if (bundlePath && !bundlePath->isEmpty()) {
        const QString b = canonicalOf(*bundlePath);
        // Also an entry that holds the program: trashing its folder would take the program along.
        if (!b.isEmpty() && (core::isPathSameOrInside(e, b) || isPathStrictlyInside(b, e))) return std::nullopt;
    }

    const QString moved = r + QLatin1Char('/') + name;
    // The shared rules judge both what the entry resolves to and the item that would actually move.
    if (!safety.allows(e) || !safety.allows(moved)) return std::nullopt;
    if (safety.home != h) return std::nullopt;
    return moved;
}

} // namespace kestrova::storage
