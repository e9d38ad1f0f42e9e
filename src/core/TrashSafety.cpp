/*
 * Decides what may go to the Trash. TrashSafety::current fills canonical folder lists from the
 * ports, then index() records the same folders by device and inode, so it has to run after the
 * last list is complete. An item enters through trashPath, which splits it with movedEntry and
 * puts both resulting paths to allows(); rootRefusal judges instead a folder whose children are to
 * be moved. Both compare path text first and then identities, which catch a listed folder reached
 * under another name.
 */
#include "core/TrashSafety.h"

#include "core/PathCanonical.h"
#include "platform/AppPaths.h"
#include "platform/MountPoints.h"
#include "platform/NativePath.h"
#include "platform/Port.h"
#include "platform/UserFolders.h"
#include "platform/UserIdentity.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <algorithm>
#include <sys/stat.h>

namespace kestrova::core {
namespace {

// Callers may pass folders that are unset or already listed: an empty or relative path, "/" and a
// duplicate are all dropped here.
void appendCanonical(QStringList& list, const QString& path) {
    const QString c = canonicalOf(path);
    if (!c.isEmpty() && c != QLatin1String("/") && !list.contains(c)) list << c;
}

// An empty base stays empty, so that appendCanonical drops it; joined, it would name a folder at
// the root, such as "/.config".
QString below(const QString& base, const char* relative) {
    return base.isEmpty() ? QString() : base + QLatin1Char('/') + QLatin1String(relative);
}

// Trees of the system that no cleaner of a user's session moves anything from. /var is one too, except
// what lies in its temporary and cache folders.
const char* const systemTrees[] = {"/bin", "/boot", "/dev", "/etc", "/lib", "/lib32", "/lib64", "/libx32", "/opt",
                                   "/proc", "/root", "/sbin", "/snap", "/srv", "/sys", "/usr"};
const char* const systemTops[] = {"/home", "/media", "/mnt", "/run", "/tmp", "/var", "/var/tmp", "/var/cache",
                                  "/var/lib", "/var/log"};
// Below the home: keys, passwords, mail and browser profiles, the Trash and Flatpak's own store.
const char* const keptInHome[] = {".ssh", ".gnupg", ".pki", ".password-store", ".aws", ".kube", ".docker",
                                  ".mozilla", ".thunderbird", ".local/share/keyrings", ".local/share/Trash",
                                  ".local/share/flatpak"};

// lstat does not follow a final link, so a link is identified as itself. A path that cannot be
// read has no identity, and callers then rely on the text comparison alone.
std::optional<std::pair<quint64, quint64>> fileId(const QString& path) {
    struct stat st {};
    if (path.isEmpty() || ::lstat(platform::nativePath(path).constData(), &st) != 0) return std::nullopt;
    return std::pair<quint64, quint64>{quint64(st.st_dev), quint64(st.st_ino)};
}

// True for /var/lib/x and false for /var/tmp/x. It is false for /var itself too, as the test is
// strict; the system folder list covers that one.
bool inVarButScratch(const QString& p) {
    return isPathStrictlyInside(p, QStringLiteral("/var")) && !isPathStrictlyInside(p, QStringLiteral("/var/tmp")) &&
           !isPathStrictlyInside(p, QStringLiteral("/var/cache"));
}

} // namespace

QString canonicalOf(const QString& path) {
    if (path.isEmpty() || !QDir::isAbsolutePath(path)) return {};
    return canonicalPath(QUrl::fromLocalFile(path));
}

// Trailing slashes are ignored, but "/" keeps its own. Only text is compared, so links must have
// been resolved beforehand.
bool isPathSameOrInside(const QString& path, const QString& root) {
    if (path.isEmpty() || root.isEmpty()) return false;
    QString p = path;
    QString r = root;
    while (p.size() > 1 && p.endsWith(QLatin1Char('/'))) p.chop(1);
    while (r.size() > 1 && r.endsWith(QLatin1Char('/'))) r.chop(1);
    return p == r || isPathStrictlyInside(p, r);
}

std::optional<MovedEntry> movedEntry(const QUrl& item) {
    if (!item.isLocalFile()) return std::nullopt;
    QString local = item.toLocalFile();
    while (local.size() > 1 && local.endsWith(QLatin1Char('/'))) local.chop(1);
    // The slashes at the end are gone by now, so the last one left separates the name from its
    // folder; "/" itself leaves an empty name and is turned away below.
    const qsizetype slash = local.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) return std::nullopt;
    const QString name = local.mid(slash + 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return std::nullopt;
    MovedEntry e;
    e.resolved = canonicalPath(item);
    // Only the folder is resolved, never the last name. If /home/u/a links to /data/a, and
    // /data/a/x links to /usr/y, then /home/u/a/x gives resolved /usr/y, parent /data/a and moved
    // /data/a/x.
    e.parent = canonicalOf(slash == 0 ? QStringLiteral("/") : local.left(slash));
    if (e.resolved.isEmpty() || e.parent.isEmpty()) return std::nullopt;
    e.moved = e.parent == QLatin1String("/") ? QLatin1Char('/') + name : e.parent + QLatin1Char('/') + name;
    return e;
}

TrashSafety TrashSafety::current() {
    return current(platform::port<platform::UserFolders>().folders().home);
}

TrashSafety TrashSafety::current(const QString& homePath) {
    TrashSafety s;
    s.effectiveUid = platform::port<platform::UserIdentity>().effectiveUid();
    s.home = canonicalOf(homePath);
    s.homeIsFolder = !s.home.isEmpty() && QFileInfo(s.home).isDir();

    const platform::UserFolderSet f = platform::port<platform::UserFolders>().folders();
    // The caller's home and the session's may differ, and the usual names are protected below
    // both. When they are the same, the second round adds nothing.
    for (const QString& h : {homePath, f.home}) {
        if (h.isEmpty()) continue;
        for (const char* relative : {".config", ".local", ".local/share", ".local/state"})
            appendCanonical(s.baseFolders, below(h, relative));
        appendCanonical(s.cacheFolders, below(h, ".cache"));
        for (const char* relative : {"Desktop", "Documents", "Downloads", "Music", "Pictures", "Videos", "Templates",
                                     "Public"})
            appendCanonical(s.userFolders, below(h, relative));
        for (const char* relative : keptInHome) appendCanonical(s.keptTrees, below(h, relative));
    }
    for (const QString& base : {f.dataHome, f.configHome, f.stateHome}) appendCanonical(s.baseFolders, base);
    appendCanonical(s.cacheFolders, f.cacheHome);
    for (const auto& folder :
         {f.desktop, f.documents, f.downloads, f.music, f.pictures, f.videos, f.templates, f.publicShare})
        if (folder) appendCanonical(s.userFolders, *folder);
    // The data folder may lie outside ~/.local/share, where the names in keptInHome would miss
    // these three.
    for (const char* relative : {"keyrings", "Trash", "flatpak"}) appendCanonical(s.keptTrees, below(f.dataHome, relative));

    // The program's own files, data and settings.
    const platform::AppPaths& paths = platform::port<platform::AppPaths>();
    // An AppImage runs from a temporary mount, so the executable's path does not lead to the image
    // file; this variable does. Unset, it adds nothing.
    appendCanonical(s.keptTrees, QProcessEnvironment::systemEnvironment().value(QStringLiteral("APPIMAGE")));
    const QString executable = paths.executablePath();
    appendCanonical(s.keptTrees, executable);
    // The whole folder is kept, and with it whatever lies beside the program.
    if (!executable.isEmpty()) appendCanonical(s.keptTrees, QFileInfo(executable).absolutePath());
    if (const auto data = paths.applicationSupportDir()) appendCanonical(s.keptTrees, *data);
    if (const auto config = paths.configHome()) appendCanonical(s.keptTrees, below(*config, "vond"));

    for (const char* tree : systemTrees) appendCanonical(s.keptTrees, QLatin1String(tree));
    for (const char* top : systemTops) appendCanonical(s.systemFolders, QLatin1String(top));
    // "/" and duplicates may stay in this list: a mount point is only tested for being the item or
    // lying inside it, and "/" lies inside nothing.
    for (const QString& point : platform::port<platform::MountPoints>().mountPoints())
        if (const QString c = canonicalOf(point); !c.isEmpty()) s.mountPoints << c;
    s.index();
    return s;
}

void TrashSafety::index() {
    ids_ = {};
    // With `holding`, each folder above the listed one goes into `held`, short of "/":
    // /home/u/.config adds /home/u and /home.
    auto add = [this](QSet<FileId>& set, const QStringList& folders, bool holding) {
        for (const QString& folder : folders) {
            if (const auto id = fileId(folder)) set.insert(*id);
            if (!holding) continue;
            for (QString up = folder; up.lastIndexOf(QLatin1Char('/')) > 0;) {
                up.truncate(up.lastIndexOf(QLatin1Char('/')));
                if (const auto id = fileId(up)) ids_.held.insert(*id);
            }
        }
    };
    add(ids_.users, userFolders, true);
    add(ids_.bases, baseFolders, true);
    add(ids_.bases, cacheFolders, false);
    add(ids_.trees, keptTrees, true);
    add(ids_.tops, systemFolders, false);
}

bool TrashSafety::passAllowed() const {
    return effectiveUid != 0 && !home.isEmpty() && home != QLatin1String("/") && homeIsFolder;
}

bool TrashSafety::allows(const QString& item) const {
    // Past this line the home is known and is not "/", which the comparisons below rely on.
    if (!passAllowed() || item.isEmpty() || item == QLatin1String("/")) return false;
    // The home itself or any folder above it.
    if (isPathSameOrInside(home, item)) return false;
    // Only the folders themselves are refused here; what lies in them, such as ~/Documents/x, goes
    // on to the other tests.
    if (userFolders.contains(item) || baseFolders.contains(item) || cacheFolders.contains(item) ||
        systemFolders.contains(item))
        return false;
    if (inVarButScratch(item)) return false;
    // Both directions count: an item inside a kept tree, and a folder that would carry the tree
    // away with it.
    for (const QString& tree : keptTrees)
        if (isPathSameOrInside(item, tree) || isPathStrictlyInside(tree, item)) return false;
    for (const QString& folder : userFolders + baseFolders + cacheFolders)
        if (isPathStrictlyInside(folder, item)) return false;
    // An item inside a mounted volume passes; the mount point and the folders above it do not.
    for (const QString& point : mountPoints)
        if (isPathSameOrInside(point, item)) return false;
    // The same folders under other names: a bind mount, or a hard-linked path the canonical form misses.
    if (const auto id = fileId(item)) {
        if (ids_.users.contains(*id) || ids_.bases.contains(*id) || ids_.tops.contains(*id) || ids_.held.contains(*id))
            return false;
    }
    // Climbs from the item itself up to, but not including, "/". If ~/.ssh is also mounted at
    // /data/k, then /data/k/id is refused because /data/k has the identity of a kept tree.
    for (QString up = item; up.lastIndexOf(QLatin1Char('/')) >= 0 && up != QLatin1String("/");) {
        if (const auto id = fileId(up); id && ids_.trees.contains(*id)) return false;
        const qsizetype slash = up.lastIndexOf(QLatin1Char('/'));
        up = slash == 0 ? QStringLiteral("/") : up.left(slash);
    }
    return true;
}

std::optional<QString> TrashSafety::trashPath(const QUrl& item) const {
    const auto entry = movedEntry(item);
    // A link in a cache that leads to ~/Documents is refused for its target, although only the
    // link would move.
    if (!entry || !allows(entry->resolved) || !allows(entry->moved)) return std::nullopt;
    return entry->moved;
}

QString TrashSafety::describe(const QString& folder) const {
    // With home /home/u, /home/u/Documents becomes ~/Documents; the home itself is returned in
    // full.
    if (!home.isEmpty() && isPathStrictlyInside(folder, home)) return QStringLiteral("~") + folder.mid(home.size());
    return folder;
}

// The first rule that matches supplies the text, so the order of the tests decides which reason is
// given. passAllowed() is not consulted here.
std::optional<QString> TrashSafety::rootRefusal(const QString& root, bool baseFolderIsRoot) const {
    if (root.isEmpty() || root == QLatin1String("/")) return QStringLiteral("it is not a folder of its own");
    if (!home.isEmpty() && isPathSameOrInside(home, root)) return QStringLiteral("it is your home folder or holds it");
    if (systemFolders.contains(root) && !isPathSameOrInside(root, QStringLiteral("/tmp")) &&
        root != QLatin1String("/var/tmp") && root != QLatin1String("/var/cache"))
        return QStringLiteral("it is the system folder ") + root;
    if (inVarButScratch(root)) return QStringLiteral("it lies in the system folder /var");
    const bool base = baseFolders.contains(root) || cacheFolders.contains(root);
    // A cache folder passes with or without the flag, even when it is listed as a base folder too.
    if (base && !baseFolderIsRoot && !cacheFolders.contains(root))
        return QStringLiteral("it is the base folder ") + describe(root);
    // ~/.local/share holds the keyrings and the Trash, so as a root it has to be excused from the
    // tests for holding such trees. Holding a user folder still refuses it.
    const bool mayHoldTrees = base && baseFolderIsRoot;
    const auto id = fileId(root);
    for (const QString& folder : userFolders + keptTrees) {
        if (root == folder || (id && id == fileId(folder))) return QStringLiteral("it is ") + describe(folder);
        if (isPathStrictlyInside(root, folder)) return QStringLiteral("it lies in ") + describe(folder);
        if (isPathStrictlyInside(folder, root) && !(mayHoldTrees && keptTrees.contains(folder)))
            return QStringLiteral("it holds ") + describe(folder);
    }
    if (!mayHoldTrees) {
        for (const QString& b : baseFolders)
            if (isPathStrictlyInside(b, root)) return QStringLiteral("it holds ") + describe(b);
        // The text comparisons above found nothing held, so a match here means the root is such a
        // folder under another name.
        if (id && ids_.held.contains(*id))
            return QStringLiteral("a link or a mount makes it a folder that holds your files");
    }
    // Starts at the parent, since the loop over the folders has already compared the root itself.
    // Base folders are left out: a root inside one, such as a folder in ~/.config, is allowed.
    for (QString up = root; up.lastIndexOf(QLatin1Char('/')) > 0;) {
        up.truncate(up.lastIndexOf(QLatin1Char('/')));
        if (const auto upId = fileId(up); upId && (ids_.users.contains(*upId) || ids_.trees.contains(*upId)))
            return QStringLiteral("a link or a mount puts it in a folder that holds your files");
    }
    return std::nullopt;
}

} // namespace kestrova::core
