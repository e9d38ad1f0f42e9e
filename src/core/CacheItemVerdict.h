#pragma once

#include "core/ReclaimVerdict.h"

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <optional>

namespace kestrova::core {

// How safe it is to move one file or folder to the trash, from its path and name, its kind, size and
// last content change; only items in a temporary folder are looked at on disk (one lstat). Never fails.
ReclaimVerdict cacheItemVerdict(const QUrl& url, bool isDirectory, quint64 sizeBytes,
                                const std::optional<QDateTime>& modificationDate, const QDateTime& now);

// The user-data stage on its own: `path` and `name` lower-cased. A protected verdict, or nothing.
std::optional<ReclaimVerdict> userDataVerdict(const QString& path, const QString& name, bool isDirectory);

// The folders whose items the grades treat as scratch space: the fixed temporary roots and the session's
// own, lower-cased with a final "/". A test whose sandbox lies under one of them (a checkout in /tmp) sets
// its own for the run; nothing else does.
QStringList temporaryRoots();
void setTemporaryRoots(std::optional<QStringList> roots);

// The path of a file URL with the home folder written "~", only where the home ends on a path boundary.
QString abbreviatedHomePath(const QUrl& url, const QString& homePath);
// As above with the session's home folder.
QString abbreviatedHomePath(const QUrl& url);

} // namespace kestrova::core
