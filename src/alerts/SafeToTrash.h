#pragma once

#include "core/TrashSafety.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace kestrova::alerts {

// The path the advisor moves for `url`, or none. Its own rule: what the item leads to and what moves lie
// strictly inside the home or one of `allowedRoots`; `safety` adds the rules every trash shares (system
// folders, keys, user folders themselves, the program's own files). Reads the file system only to
// resolve links; safe on any thread.
std::optional<QString> adviceTrashPath(const QUrl& url, const QStringList& allowedRoots,
                                       const core::TrashSafety& safety);

// The roots the advisor hands the guard beside the home: the process's temporary folder (only where it
// is canonical and the shared guard accepts it as a root), then "/tmp" and "/var/tmp".
QStringList advisorTrashRoots(const core::TrashSafety& safety, const QString& temporaryFolder);

} // namespace kestrova::alerts
