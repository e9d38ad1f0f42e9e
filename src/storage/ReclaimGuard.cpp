#include "storage/ReclaimGuard.h"

#include "core/PathCanonical.h"

namespace kestrova::storage {
using core::ReclaimRank;
using core::canonicalOf;
using core::isPathStrictlyInside;

std::optional<QString> reclaimTrashPath(const QUrl& entryUrl, const StorageLocation& location, ReclaimRank entryRank,
                                        const QString& homePath, const std::optional<QString>& bundlePath,
                                        const core::TrashSafety& safety) {
    if (location.rank == ReclaimRank::protected_) return std::nullopt;
    if (location.method.kind != ReclaimMethod::Kind::trashContents) return std::nullopt;
    if (entryRank == ReclaimRank::protected_) return std::nullopt;

    const auto entry = core::movedEntry(entryUrl);
    const QString r = canonicalOf(location.path);
    const QString h = canonicalOf(homePath);
    if (!entry || r.isEmpty() || h.isEmpty() || safety.home != h) return std::nullopt;
    if (!isPathStrictlyInside(entry->resolved, h) || !isPathStrictlyInside(r, h)) return std::nullopt;
    if (entry->parent != r || entry->resolved == r) return std::nullopt;
    // The cache home belongs to the cache cleaner, which grades its items one by one.
    if (safety.cacheFolders.contains(r)) return std::nullopt;
    if (!safety.userFolders.contains(r) && safety.rootRefusal(r)) return std::nullopt;

    if (bundlePath && !bundlePath->isEmpty()) {
        const QString b = canonicalOf(*bundlePath);
        // Also an entry that holds the program: trashing its folder would take the program along.
        if (!b.isEmpty() && (core::isPathSameOrInside(entry->resolved, b) || isPathStrictlyInside(b, entry->resolved)))
            return std::nullopt;
    }
    return safety.trashPath(entryUrl);
}

} // namespace kestrova::storage
