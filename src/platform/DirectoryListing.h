#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace kestrova::platform {

// What lstat says of one path: a symbolic link is never a folder here, and sockets, pipes and devices are
// neither folders nor regular files.
struct EntryFacts {
    bool isDirectory = false;
    bool isSymlink = false;
    bool isRegular = false;
    std::optional<QDateTime> modified;
    // Absent for folders: listing and measuring a folder bump its access time, so it tells nothing.
    std::optional<QDateTime> accessed;
};

struct ListedEntry {
    QString path; // the folder's path, "/", the name
    QString name;
    std::optional<EntryFacts> facts; // absent when the entry vanished or cannot be read
};

// lstat of one path; absent when nothing is there or it cannot be read.
std::optional<EntryFacts> entryFacts(const QString& path);

// The names directly inside `folder`, every kind of entry kept (sockets, pipes, broken links), in name
// order; names beginning with "." only with `includeHidden`. Absent when the folder cannot be listed.
std::optional<QList<ListedEntry>> listDirectory(const QString& folder, bool includeHidden);

// How many names the folder holds, hidden ones included; 0 when it cannot be listed.
qint64 directoryNameCount(const QString& folder);

} // namespace kestrova::platform
