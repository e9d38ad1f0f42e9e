#pragma once

#include "platform/UserFolders.h"
#include "storage/StorageLocation.h"

#include <QList>
#include <QSet>
#include <QString>

namespace kestrova::storage {

// "Exactly one separator" between a folder and a relative path; nothing is resolved or expanded.
QString joinPathComponent(const QString& base, const QString& relative);

// The watched locations of this computer, in measuring order, built from the session's folders. A row
// whose folder the session has turned off, or whose path an earlier row already has, is left out.
QList<StorageLocation> storageCatalogue(const platform::UserFolderSet& folders);
// The same, for the folders of the installed UserFolders port.
QList<StorageLocation> storageCatalogue();

// The catalogue paths that lie inside no other catalogue path (a plain, case-sensitive prefix test
// at a separator), so that sums over nested locations count each byte once.
QSet<QString> topLevelPaths(const QList<StorageLocation>& locations);

} // namespace kestrova::storage
