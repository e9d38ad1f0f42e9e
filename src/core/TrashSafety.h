#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>
#include <utility>

namespace kestrova::core {

// The canonical form (core::canonicalPath) of an absolute local path; empty for an empty or relative one.
QString canonicalOf(const QString& path);

// True when `path` equals `root` or lies below it; false when either is empty.
bool isPathSameOrInside(const QString& path, const QString& root);

// What a move of one listed item really acts on.
struct MovedEntry {
    QString resolved; // what the item leads to, every link followed
    QString parent;   // the canonical folder the item lies in
    QString moved;    // parent + "/" + the item's own name: the entry that goes, a final link as the link
};

// The entry that moves for `item`; absent for a URL that is not a local file, for "/", and for a last
// name that is empty, "." or "..".
std::optional<MovedEntry> movedEntry(const QUrl& item);

// The one guard of everything that goes to the Trash: who runs, which home, and the folders that never
// move whatever a cleaner's own rule says. Each cleaner adds only its positive rule (in a cache root, in
// a catalogued location, in a leftover folder, in a temporary folder). All paths are canonical; a folder
// counts also where a link or a mount shows it under another name (compared by device and inode).
struct TrashSafety {
    unsigned effectiveUid = 0;
    QString home; // canonical; empty when the home is unknown
    bool homeIsFolder = false;
    // Never moved, nor anything inside them: the system's own trees, the folders of keys and passwords,
    // the Trash, the program's own files, data and settings.
    QStringList keptTrees;
    // Never moved themselves, never a root nor in or above one: the user's folders (Documents, Pictures…,
    // as user-dirs.dirs names them and by their usual names) and the XDG base folders.
    QStringList userFolders;
    QStringList baseFolders;
    // Never moved themselves, but roots of the cache cleaner: ~/.cache and $XDG_CACHE_HOME.
    QStringList cacheFolders;
    // Never moved themselves: the tops of the file system ("/home", "/tmp", "/var" …).
    QStringList systemFolders;
    QStringList mountPoints;

    // Read now from the ports (UserFolders, AppPaths, UserIdentity, MountPoints) for `homePath`, the
    // caller's home; the usual folder names below `homePath` count as well as the ones the session gives.
    static TrashSafety current(const QString& homePath);
    // The same for the home of the UserFolders port.
    static TrashSafety current();

    // Whether the whole pass may run at all: not as the superuser, and only with a home that is a real
    // folder other than "/".
    bool passAllowed() const;
    // Whether `canonicalItem` may move as far as these rules see: never "/", the home or above it, a user
    // or base folder, a system top, anything in a kept tree or holding one, a mount point or anything
    // holding one. Includes passAllowed().
    bool allows(const QString& canonicalItem) const;
    // The path to move for `item` (movedEntry) when both what it leads to and what moves are allowed.
    std::optional<QString> trashPath(const QUrl& item) const;
    // Why `canonicalRoot` may not be a folder whose children a cleaner moves: it is the home or holds it,
    // is a system top or base folder, is, holds or lies in a user folder or a kept tree. Absent when it
    // may. The text completes "refused, because …" ("it holds ~/Documents"). With `baseFolderIsRoot` an XDG
    // base folder may be the root (the uninstaller searches them), holding kept trees as it does.
    std::optional<QString> rootRefusal(const QString& canonicalRoot, bool baseFolderIsRoot = false) const;

private:
    using FileId = std::pair<quint64, quint64>;
    struct Identities {
        QSet<FileId> users, trees, bases, tops; // the folders themselves (bases: cache folders too)
        QSet<FileId> held;                      // every folder above a user folder, base folder or tree
    };
    Identities ids_;
    QString describe(const QString& folder) const;
    void index();
};

} // namespace kestrova::core
