#pragma once

#include "core/ReclaimRank.h"
#include "core/TrashSafety.h"
#include "storage/StorageLocation.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace kestrova::storage {

// The canonical folders no reviewed entry may ever be, built from the canonical home.
QStringList reclaimProtectedRoots(const QString& canonicalHome);

// The trash guard of the storage review. Refuses anything that is not a direct child of a reclaimable
// location inside the home, anything protected, and the program's own files; `safety` adds the rules
// every guard shares. On approval it gives the path to move: the checked canonical parent and the entry's
// own name, so a final link moves as a link and a link swapped in above it later cannot redirect it.
std::optional<QString> reclaimTrashPath(const QUrl& entryUrl, const StorageLocation& location,
                                        core::ReclaimRank entryRank, const QString& homePath,
                                        const std::optional<QString>& bundlePath, const core::TrashSafety& safety);

inline bool canTrashReclaimEntry(const QUrl& entryUrl, const StorageLocation& location, core::ReclaimRank entryRank,
                                 const QString& homePath, const std::optional<QString>& bundlePath,
                                 const core::TrashSafety& safety) {
    return reclaimTrashPath(entryUrl, location, entryRank, homePath, bundlePath, safety).has_value();
}

} // namespace kestrova::storage
