#pragma once

#include "core/ReclaimRank.h"
#include "core/TrashSafety.h"
#include "storage/StorageLocation.h"

#include <QString>
#include <QUrl>
#include <optional>

namespace kestrova::storage {

// The trash guard of the storage review. Its own rule: a direct child of a reclaimable location inside
// the home, leading somewhere inside the home, where the location is a folder the shared guard accepts
// as a root or is itself a user folder (Downloads has a row of its own), never the cache home. `bundlePath` and what holds it
// are refused; `safety` adds the rules every trash shares. On approval it gives the path to move: the
// checked canonical parent and the entry's own name, so a final link moves as a link.
std::optional<QString> reclaimTrashPath(const QUrl& entryUrl, const StorageLocation& location,
                                        core::ReclaimRank entryRank, const QString& homePath,
                                        const std::optional<QString>& bundlePath, const core::TrashSafety& safety);

inline bool canTrashReclaimEntry(const QUrl& entryUrl, const StorageLocation& location, core::ReclaimRank entryRank,
                                 const QString& homePath, const std::optional<QString>& bundlePath,
                                 const core::TrashSafety& safety) {
    return reclaimTrashPath(entryUrl, location, entryRank, homePath, bundlePath, safety).has_value();
}

} // namespace kestrova::storage
