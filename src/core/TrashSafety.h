#pragma once

#include <QString>
#include <QStringList>

namespace kestrova::core {

// The rules every trash guard of the program adds to its own: who runs, which home, and what must never
// move whatever a caller's roots say. All paths are canonical (canonicalPath); comparisons are exact.
struct TrashSafety {
    unsigned effectiveUid = 0;
    // The canonical home; empty when the home is unknown.
    QString home;
    bool homeIsFolder = false;
    // Folders that never move themselves: the XDG base folders.
    QStringList baseFolders;
    // The program's own files: $APPIMAGE, the executable and the folder it was installed in.
    QStringList ownFiles;
    QStringList mountPoints;

    // Read now from the platform's ports and the environment, for `homePath` (the caller's home).
    static TrashSafety current(const QString& homePath);

    // Whether the whole pass may run at all: not as the superuser, and only with a home that is a real
    // folder other than "/".
    bool passAllowed() const;
    // Whether `canonicalItem` may move as far as these rules see: never "/", the home or above it, a base
    // folder, anything that is, holds or lies in the program's own files, or a mount point or anything
    // holding one. Includes passAllowed().
    bool allows(const QString& canonicalItem) const;
};

// True when `path` equals `root` or lies below it; false when either is empty.
bool isPathSameOrInside(const QString& path, const QString& root);

} // namespace kestrova::core
