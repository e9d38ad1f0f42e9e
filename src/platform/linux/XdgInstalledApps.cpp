/*
 * Builds the list of installed applications from desktop entries, then adds AppImages that no
 * entry starts. list() holds the mutex throughout, refreshes the cached dpkg tables, walks the
 * application folders in order and hands each accepted entry to entryApp(). That method tries
 * Flatpak, snap, AppImage and finally dpkg or plain programs, and the first match settles the
 * kind. Each result carries either a size already known or a path to measure, and both can be
 * absent. Aliases pass through a filter, so that names shared by many programs don't get attached
 * to one application.
 */
#include "platform/linux/XdgInstalledApps.h"

#include "platform/DirectoryListing.h"
#include "platform/NativePath.h"
#include "platform/linux/DesktopEntry.h"
#include "platform/linux/DpkgDatabase.h"
#include "platform/linux/ProcFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <sys/stat.h>

namespace kestrova::platform::linux_ {
namespace {

QString rooted(const QString& root, const char* rel) { return QString::fromStdString(joinRoot(root, rel)); }

// Adds a name once, ignoring case: after "Firefox", the window class "firefox" is dropped.
// Unusable names, the empty string among them, are dropped silently, so callers pass optional
// values unchecked.
void addAlias(InstalledApp& app, const QString& alias) {
    if (XdgInstalledApps::isUsableAlias(alias) && !app.aliases.contains(alias, Qt::CaseInsensitive)) app.aliases << alias;
}

// The regular files of a folder (links to them included), listed as bytes so that a name that is not
// UTF-8 is still read and measured by its own name; in name order.
QList<ListedEntry> files(const QString& dir, bool includeHidden) {
    QList<ListedEntry> out;
    const auto all = listDirectory(dir, includeHidden);
    // A folder that can't be listed counts as empty, since several of the standard application
    // folders don't exist on a given system.
    if (!all) return out;
    for (const ListedEntry& e : *all) {
        struct stat st {};
        // stat() follows links, so a link to a regular file is kept while a dangling link or a
        // folder named like an entry is left out.
        if (::stat(nativePath(e.path).constData(), &st) == 0 && S_ISREG(st.st_mode)) out << e;
    }
    return out;
}

} // namespace

XdgInstalledApps::XdgInstalledApps() {
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty()) dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty()) dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    // The order is the precedence: list() keeps the first entry of an id, so the user's own folder
    // comes before the system's, and the Flatpak and snap exports come last.
    QStringList dirs{dataHome + QStringLiteral("/applications")};
    for (const QString& d : dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) dirs << d + QStringLiteral("/applications");
    dirs << dataHome + QStringLiteral("/flatpak/exports/share/applications")
         << QStringLiteral("/var/lib/flatpak/exports/share/applications")
         << QStringLiteral("/var/lib/snapd/desktop/applications");
    // XDG_DATA_DIRS often names the Flatpak export folders already; the first occurrence stays,
    // which keeps its precedence.
    dirs.removeDuplicates();
    layout_.applicationDirs = dirs;
    layout_.home = QDir::homePath();
    layout_.appImageDir = layout_.home + QStringLiteral("/Applications");
}

QHash<QString, quint64> XdgInstalledApps::parseDpkgStatus(const QByteArray& status) {
    QHash<QString, quint64> sizes;
    for (const DpkgStanza& s : linux_::parseDpkgStatus(status))
        if (s.installedKiB) sizes.insert(s.package, *s.installedKiB);
    return sizes;
}

bool XdgInstalledApps::isUsableAlias(const QString& name) {
    static const QStringList exact{
        QStringLiteral("sh"), QStringLiteral("bash"), QStringLiteral("dash"), QStringLiteral("zsh"), QStringLiteral("fish"),
        QStringLiteral("env"), QStringLiteral("perl"), QStringLiteral("ruby"), QStringLiteral("php"), QStringLiteral("lua"),
        QStringLiteral("java"), QStringLiteral("node"), QStringLiteral("nodejs"), QStringLiteral("gjs"), QStringLiteral("mono"),
        QStringLiteral("flatpak"), QStringLiteral("snap"), QStringLiteral("xdg-open"), QStringLiteral("sudo"),
        QStringLiteral("pkexec"), QStringLiteral("exec"), QStringLiteral("desktop-launch"), QStringLiteral("gtk-launch"),
        QStringLiteral("dbus-launch"), QStringLiteral("systemd-run"), QStringLiteral("nohup"), QStringLiteral("applications"),
        QStringLiteral("autostart"), QStringLiteral("systemd")};
    // Families with versioned names: python3.11, electron25, wine64, appimagelauncherd.
    static const QStringList prefixes{QStringLiteral("python"), QStringLiteral("electron"), QStringLiteral("wine"),
                                      QStringLiteral("appimagelauncher")};
    // Comparison is on the trimmed, lower-case name, so " Bash " is refused like "bash".
    const QString n = name.trimmed().toLower();
    if (n.isEmpty() || n.contains(QLatin1Char('/')) || n == QLatin1String(".") || n == QLatin1String("..")) return false;
    if (exact.contains(n)) return false;
    // A prefix refuses all names that begin with it, "winetricks" as well as "wine64"; the exact
    // list above refuses whole names, so "shotwell" passes despite "sh".
    for (const QString& p : prefixes)
        if (n.startsWith(p)) return false;
    return true;
}

QString XdgInstalledApps::appImageStem(const QString& fileName) {
    QString stem = fileName;
    // 9 is the length of ".AppImage"; the test ignores case, so the suffix is cut by length.
    if (stem.endsWith(QLatin1String(".AppImage"), Qt::CaseInsensitive)) stem.chop(9);
    // The name ends where a version ("-1.2", "_v3") or an architecture begins.
    static const QRegularExpression tail(QStringLiteral("[-_ ](v?[0-9].*|x86_64.*|amd64.*|aarch64.*|arm64.*|i[3-6]86.*)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    // The match starts at the first separator followed by a version or architecture and runs to
    // the end: "Foo-Bar-1.2-x86_64" becomes "Foo-Bar", as "-Bar" begins neither.
    stem.remove(tail);
    // A name that is all version, such as "-1.2.AppImage", would leave nothing, so the whole file
    // name is returned instead.
    return stem.isEmpty() ? fileName : stem;
}

// Fills the two tables entryApp() reads: package sizes and the owner of each desktop entry. The
// caller must hold the mutex, because the tables are replaced in place.
void XdgInstalledApps::loadDpkg() {
    const QString statusPath = rooted(layout_.root, "/var/lib/dpkg/status");
    const QFileInfo info(statusPath);
    if (!info.exists()) {
        installedKiB_.clear();
        ownerOfPath_.clear();
        return;
    }
    // Rebuilt only when dpkg changed something: reading every file list is the costly part.
    if (info.lastModified() == dpkgStamp_) return;
    dpkgStamp_ = info.lastModified();
    QFile status(statusPath);
    installedKiB_ = status.open(QIODevice::ReadOnly) ? parseDpkgStatus(status.readAll()) : QHash<QString, quint64>{};
    ownerOfPath_.clear();
    forEachDpkgFileList(layout_.root, [this](const QString& package, const QByteArray& list) {
        for (const QByteArray& line : list.split('\n'))
            if (line.endsWith(".desktop")) ownerOfPath_.insert(pathFromNative(line), package);
        return true;
    });
}

// Turns one accepted entry into an application record. The order of the tests matters: Flatpak and
// snap entries start through a launcher, so their Exec program says nothing about the
// application's own files and must not reach the later branches.
InstalledApp XdgInstalledApps::entryApp(const QString& path, const DesktopEntry& entry, const QString& id) {
    InstalledApp app;
    app.entryPath = path;
    app.desktopId = id;
    app.name = entry.contains(QStringLiteral("Name")) ? entry.name() : displayPath(id);
    const QString program = entry.execProgram();
    const QString wmClass = entry.string(QStringLiteral("StartupWMClass"));

    const QString flatpak = entry.string(QStringLiteral("X-Flatpak"));
    // The value is appended to a base folder below. One with a slash or a leading dot, such as
    // "..", would name some other folder, so such an entry is handled as an ordinary one.
    if (!flatpak.isEmpty() && !flatpak.contains(QLatin1Char('/')) && !flatpak.startsWith(QLatin1Char('.'))) {
        app.kind = AppKind::flatpak;
        app.packageId = flatpak;
        const QString userBase = layout_.home + QStringLiteral("/.local/share/flatpak/app/");
        const QString systemBase = rooted(layout_.root, "/var/lib/flatpak/app/");
        // The installation whose export folder holds the entry, else whichever has the app.
        const bool exportedByUser = path.startsWith(layout_.home + QStringLiteral("/.local/share/flatpak/"));
        const QStringList bases = exportedByUser ? QStringList{userBase, systemBase} : QStringList{systemBase, userBase};
        for (const QString& base : bases) {
            // The first base that has the folder wins, which matters when the same application is
            // installed both for the user and system-wide.
            if (QFileInfo(base + flatpak).isDir()) {
                app.measurePath = base + flatpak;
                app.userInstall = base == userBase;
                break;
            }
        }
        // With no application folder found there is nothing to measure, and the entry's own
        // location decides whose installation it is.
        if (app.measurePath.isEmpty()) app.userInstall = exportedByUser;
        addAlias(app, wmClass);
        return app;
    }
    if (path.contains(QStringLiteral("/snapd/desktop/applications/"))) {
        // "<snap>_<app>.desktop"; the install is the squashfs image of the current revision.
        const QString snap = id.section(QLatin1Char('_'), 0, 0);
        app.kind = AppKind::snap;
        app.packageId = snap;
        addAlias(app, snap);
        addAlias(app, wmClass);
        // The link's last path component is the revision: for "firefox_firefox" with current
        // pointing to 1234, the image is /var/lib/snapd/snaps/firefox_1234.snap.
        const QString current = QFileInfo(rooted(layout_.root, "/snap/") + snap + QStringLiteral("/current")).symLinkTarget();
        const QString revision = QFileInfo(current).fileName();
        const QString image = rooted(layout_.root, "/var/lib/snapd/snaps/") + snap + QLatin1Char('_') + revision + QStringLiteral(".snap");
        // Without this test a missing link would give the name "firefox_.snap"; `measurePath`
        // stays empty unless the image exists.
        if (!revision.isEmpty() && QFileInfo::exists(image)) app.measurePath = image;
        return app;
    }
    if (program.endsWith(QLatin1String(".AppImage"), Qt::CaseInsensitive) && QFileInfo(program).isFile()) {
        app.kind = AppKind::appImage;
        app.measurePath = program;
        // list() compares this path with the files of the AppImage folder to avoid listing one
        // AppImage twice.
        app.executable = QFileInfo(program).absoluteFilePath();
        addAlias(app, appImageStem(QFileInfo(program).fileName()));
        addAlias(app, wmClass);
        return app;
    }
    const QString tryExec = entry.string(QStringLiteral("TryExec"));
    // The file the entry starts, whatever it is; whether it is this app's alone (and not an interpreter,
    // a launcher or another app's program) is the uninstaller's decision.
    app.executable = DesktopEntry::findExecutable(program);
    addAlias(app, QFileInfo(program).fileName());
    addAlias(app, wmClass);
    // dpkg's file lists name the entry as installed, below the root this reader looks at.
    QString listed = path;
    // With root /mnt, /mnt/usr/share/applications/a.desktop is looked up as
    // /usr/share/applications/a.desktop, the form dpkg records. The default root "/" is left
    // alone, as cutting it would remove the leading slash.
    if (layout_.root != QLatin1String("/") && path.startsWith(layout_.root)) listed = path.mid(layout_.root.size());
    auto owner = ownerOfPath_.constFind(path);
    if (owner == ownerOfPath_.constEnd()) owner = ownerOfPath_.constFind(listed);
    if (owner != ownerOfPath_.constEnd()) {
        app.kind = AppKind::dpkg;
        app.packageId = *owner;
        addAlias(app, *owner);
        if (const auto kib = installedKiB_.constFind(*owner); kib != installedKiB_.constEnd()) {
            // dpkg counts in KiB: 2048 becomes 2097152 bytes. `measurePath` is left empty because
            // the size is already known.
            app.knownBytes = *kib * 1024;
            return app;
        }
    }
    // Reached by entries no package owns and by packages without a recorded size. TryExec is
    // preferred because it names the program itself, while Exec may begin with a wrapper.
    app.measurePath = DesktopEntry::findExecutable(tryExec.isEmpty() ? program : tryExec);
    return app;
}

std::vector<InstalledApp> XdgInstalledApps::list() {
    // Held to the end, since entryApp() reads the dpkg tables that another thread's loadDpkg()
    // could otherwise be rebuilding.
    std::lock_guard lock(mutex_);
    loadDpkg();
    std::vector<InstalledApp> apps;
    QSet<QString> seenIds;
    for (const QString& dir : layout_.applicationDirs) {
        for (const ListedEntry& file : files(dir, /*includeHidden=*/true)) {
            if (!file.name.endsWith(QLatin1String(".desktop"))) continue;
            // 8 is the length of ".desktop".
            const QString id = file.name.chopped(8);
            // An entry of the same id earlier in the search path overrides (or hides) this one.
            if (seenIds.contains(id)) continue;
            // Recorded before the entry is read, so that a user's copy with Hidden or NoDisplay
            // set also suppresses the system entry of the same id.
            seenIds.insert(id);
            const QString& path = file.path;
            const auto entry = DesktopEntry::read(path);
            if (!entry || entry->type() != QLatin1String("Application")) continue;
            if (entry->noDisplay() || entry->hidden() || entry->tryExecMissing()) continue;
            apps.push_back(entryApp(path, *entry, id));
        }
    }
    // Collected after all folders are read, so an entry from any of them can claim an AppImage.
    QSet<QString> started; // AppImages an entry already stands for
    for (const InstalledApp& a : apps)
        if (a.kind == AppKind::appImage) started.insert(a.executable);
    for (const ListedEntry& fi : files(layout_.appImageDir, /*includeHidden=*/false)) {
        if (!fi.name.endsWith(QLatin1String(".AppImage"), Qt::CaseInsensitive)) continue;
        // Brought to an absolute, cleaned form to match the `executable` that entryApp() stored.
        const QString path = QDir::cleanPath(QDir(layout_.appImageDir).absoluteFilePath(fi.name));
        if (started.contains(path)) continue;
        InstalledApp app;
        // The name is what the user reads; the path and the aliases keep the file name's own bytes.
        app.name = displayPath(fi.name.left(fi.name.lastIndexOf(QLatin1Char('.'))));
        app.entryPath = fi.path;
        app.measurePath = fi.path;
        app.kind = AppKind::appImage;
        app.executable = path;
        addAlias(app, appImageStem(fi.name));
        apps.push_back(app);
    }
    return apps;
}

} // namespace kestrova::platform::linux_

namespace kestrova::platform {
std::shared_ptr<InstalledApps> InstalledApps::makeDefault() { return std::make_shared<linux_::XdgInstalledApps>(); }
} // namespace kestrova::platform
