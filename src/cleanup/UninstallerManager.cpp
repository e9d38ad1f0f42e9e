/*
 * Lists the installed apps, finds what each one left in the user's folders and moves chosen
 * leftovers, and where allowed the app's program file, to the Trash. loadApps() fills the records
 * that scanLeftovers() and remove() look up by bundle path; without a record a scan knows only the
 * app's name. Loading, scanning and removing work in the background on copies, and their
 * continuations update this object's lists and flags. A removal does not rely on the scan: it
 * passes each path through the guard again just before the move.
 */
#include "cleanup/UninstallerManager.h"

#include "core/CacheItemVerdict.h"
#include "core/DiskUsage.h"
#include "core/LifecycleLog.h"
#include "core/Log.h"
#include "core/PathCanonical.h"
#include "core/Plural.h"
#include "core/RunOffMain.h"
#include "core/WorkPool.h"
#include "platform/AppPaths.h"
#include "platform/DirectoryListing.h"
#include "platform/NativePath.h"
#include "platform/Port.h"
#include "platform/Trash.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <sys/stat.h>

namespace kestrova::cleanup {
using core::lifecycle;
using platform::AppKind;

const QString UninstallerManager::ownIdentifier = QStringLiteral("com.vond.Kestrova");

namespace {

using core::canonicalOf;

// Leaves out paths with an empty canonical form. A later lookup with an unresolvable path
// therefore can't match by both sides being empty.
void appendCanonical(QStringList& list, const QString& path) {
    const QString c = canonicalOf(path);
    if (!c.isEmpty() && !list.contains(c)) list << c;
}

// The name without its last extension; a leading dot starts no extension.
QString stemOf(const QString& name) {
    // "org.example.App.desktop" gives "org.example.App". ".foo" has its dot at 0 and "foo" has
    // none (-1), so both come back whole.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

quint64 fileSize(const QString& path) {
    // lstat() does not follow a link, so a link never counts with its target's size. Links,
    // folders and missing files all give 0.
    struct stat st {};
    if (::lstat(platform::nativePath(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    return static_cast<quint64>(st.st_size);
}

} // namespace

// --- the guard ---

std::optional<QString> UninstallerManager::trashPath(const QUrl& url, const core::TrashSafety& safety) {
    const auto entry = core::movedEntry(url);
    // Without a home there is nothing to measure "inside" against, so the answer is a refusal.
    if (!entry || safety.home.isEmpty()) return std::nullopt;
    // The uninstaller's own rule: nothing outside the home, and never a folder it searches or one
    // holding such a folder.
    for (const QString& p : {entry->resolved, entry->moved}) {
        // Both paths have to pass, since the entry's resolved path and the path that would be
        // moved can differ. "Strictly" also refuses the home folder itself.
        if (!core::isPathStrictlyInside(p, safety.home)) return std::nullopt;
        // The searched folder is the first argument, so this catches p when it equals or contains
        // one. With ~/.config and ~/.config/autostart both searched, either is refused, and so is
        // ~/.config/systemd, which holds systemd/user; ~/.config/foo goes through.
        for (const LeftoverFolder& f : leftoverFolders(platform::port<platform::UserFolders>().folders()))
            if (core::isPathSameOrInside(canonicalOf(f.path), p)) return std::nullopt;
    }
    // The general guard has the last word, and the path it returns is the one to move.
    return safety.trashPath(url);
}

std::optional<QString> UninstallerManager::leftoverTrashPath(const QUrl& url, const QList<LeftoverFolder>& folders,
                                                             const core::TrashSafety& safety) {
    const auto entry = core::movedEntry(url);
    if (!entry) return std::nullopt;
    // Only direct children of a searched folder qualify: ~/.cache/foo has the parent ~/.cache and
    // passes, ~/.cache/foo/bar does not. The folder is made canonical to compare like with like.
    const bool inFolder = std::any_of(folders.cbegin(), folders.cend(), [&](const LeftoverFolder& f) {
        return canonicalOf(f.path) == entry->parent;
    });
    return inFolder ? trashPath(url, safety) : std::nullopt;
}

// The scan and the removal both take their folders from here, so a folder refused as a root is
// neither searched nor accepted as a leftover's parent.
QList<LeftoverFolder> UninstallerManager::searchedFolders(const platform::UserFolderSet& f,
                                                          const core::TrashSafety& safety) {
    QList<LeftoverFolder> kept;
    for (const LeftoverFolder& folder : leftoverFolders(f)) {
        // A refused folder is logged and skipped; the remaining ones are still searched.
        if (const auto refusal = safety.rootRefusal(canonicalOf(folder.path), /*baseFolderIsRoot=*/true)) {
            core::logCleanerRootRefused(QStringLiteral("the “") + folder.category + QStringLiteral("” leftovers"),
                                        *refusal);
            continue;
        }
        kept << folder;
    }
    return kept;
}

// --- the type's functions ---

QList<LeftoverFolder> UninstallerManager::leftoverFolders(const platform::UserFolderSet& f) {
    using M = LeftoverFolder::Match;
    // The labels are more than display text: leftoverVerdict() picks its advice by them, so
    // renaming one here without changing it there alters the verdict. Some folders lie inside
    // others, such as autostart inside the Preferences folder; findLeftovers() keeps those from
    // being taken for an app's own.
    return {
        {QStringLiteral("Application Support"), f.dataHome, M::byName},
        {QStringLiteral("Caches"), f.cacheHome, M::byName},
        {QStringLiteral("Preferences"), f.configHome, M::byName},
        {QStringLiteral("Containers"), f.home + QStringLiteral("/.var/app"), M::flatpakId},
        {QStringLiteral("Containers"), f.home + QStringLiteral("/snap"), M::snapName},
        {QStringLiteral("Saved Application State"), f.stateHome, M::byName},
        {QStringLiteral("Launch Agents"), f.configHome + QStringLiteral("/autostart"), M::byName},
        {QStringLiteral("Launch Agents"), f.configHome + QStringLiteral("/systemd/user"), M::byName},
        {QStringLiteral("Launchers"), f.dataHome + QStringLiteral("/applications"), M::byName},
    };
}

QList<LeftoverItem> UninstallerManager::findLeftovers(const QUrl& bundleURL, const QString& appName,
                                                      const std::optional<platform::InstalledApp>& record,
                                                      const QList<LeftoverFolder>& folders) {
    QStringList names;
    // A name read with replacement characters stands for bytes it no longer holds; the record's aliases
    // and ids keep those bytes.
    if (!appName.isEmpty() && !appName.contains(QChar::ReplacementCharacter)) names << appName;
    // Names and ids are kept apart because they match differently: names ignore case, ids do not.
    QStringList ids;
    // Without a record only the app's name is searched for, and the flatpak and snap folders yield
    // nothing.
    if (record) {
        for (const QString& a : record->aliases)
            if (!a.isEmpty()) names << a;
        if (!record->desktopId.isEmpty()) ids << record->desktopId;
        // A flatpak's package id can equal its desktop id, so it is added only when it differs.
        if (record->kind == AppKind::flatpak && !record->packageId.isEmpty() && !ids.contains(record->packageId))
            ids << record->packageId;
    }
    // Children that are searched folders themselves, or hold one, or are a package manager's or the
    // desktop's own store, never stand for one app.
    auto reserved = [&folders](const QString& child, const QString& name) {
        if (name == QLatin1String("flatpak") || name == QLatin1String("Trash")) return true;
        // An app named "systemd" must not claim ~/.config/systemd, because ~/.config/systemd/user
        // lies inside it.
        for (const LeftoverFolder& f : folders)
            if (core::isPathSameOrInside(QDir::cleanPath(f.path), child)) return true;
        return false;
    };

    QList<LeftoverItem> found;
    for (const LeftoverFolder& folder : folders) {
        const QFileInfo info(folder.path);
        // A folder that doesn't exist, or that can't be listed below, adds nothing and does not
        // end the scan.
        if (folder.path.isEmpty() || !info.isDir()) continue;
        const QDir dir(folder.path);
        // Listed as bytes: a name that is not UTF-8 keeps them, so it is measured and moved as itself.
        const auto children = platform::listDirectory(dir.absolutePath(), /*includeHidden=*/true);
        if (!children) continue;
        for (const platform::ListedEntry& child : *children) {
            const QString& name = child.name;
            const QString path = QDir::cleanPath(dir.absoluteFilePath(name));
            bool match = false;
            switch (folder.match) {
            case LeftoverFolder::Match::flatpakId:
                // Package folders carry the exact id, so neither case folding nor stems apply
                // here.
                match = record && record->kind == AppKind::flatpak && name == record->packageId;
                break;
            case LeftoverFolder::Match::snapName:
                match = record && record->kind == AppKind::snap && name == record->packageId;
                break;
            case LeftoverFolder::Match::byName: {
                // Leaves the switch, not the loop: match is still false, so the child is skipped
                // below.
                if (reserved(path, name)) break;
                const QString stem = stemOf(name);
                for (const QString& n : names)
                    if (name.compare(n, Qt::CaseInsensitive) == 0 || stem.compare(n, Qt::CaseInsensitive) == 0)
                        match = true;
                // For the id "org.example.App", the entry "org.example.App.desktop" matches by its
                // stem and "org.example.App.cache.db" by its prefix. The dot added to the prefix
                // keeps out "org.example.Apple".
                for (const QString& id : ids)
                    if (name == id || stem == id || name.startsWith(id + QLatin1Char('.'))) match = true;
                break;
            }
            }
            if (!match) continue;
            LeftoverItem item;
            item.id = path;
            item.url = QUrl::fromLocalFile(path);
            item.category = folder.category;
            // A first figure, right for plain files only; a folder stays at 0 until
            // scanLeftovers() measures it.
            item.sizeBytes = fileSize(path);
            // Ties the item to this app: remove() drops items whose appPath differs from the path
            // of the app being removed.
            item.appPath = bundleURL.path();
            found << item;
        }
    }
    return found;
}

// Chosen by the label from leftoverFolders() alone; the item's contents are not looked at.
core::ReclaimVerdict UninstallerManager::leftoverVerdict(const QString& category) {
    using core::ReclaimRank;
    if (category == QLatin1String("Caches") || category == QLatin1String("Logs") ||
        category == QLatin1String("Crash Reports") || category == QLatin1String("Saved Application State"))
        return {ReclaimRank::rebuilds,
                QStringLiteral("Derived data. Even if you reinstall the app, it makes this again on its own.")};
    if (category == QLatin1String("HTTP Storages") || category == QLatin1String("WebKit Data"))
        return {ReclaimRank::rebuildsSlowly, QStringLiteral("Cached web content and cookies. It comes back, but you may "
                                                            "be signed out of sites the app embeds.")};
    if (category == QLatin1String("Preferences"))
        return {ReclaimRank::holdsState,
                QStringLiteral("Your settings for this app. Reinstalling gives you the defaults, not these.")};
    if (category == QLatin1String("Launch Agents"))
        return {ReclaimRank::holdsState,
                QStringLiteral("A background job this app registered. Removing it stops the app starting itself.")};
    // Application Support, Containers and Launchers end here, as does any label not named above,
    // so a new category starts out as state that would be lost.
    return {ReclaimRank::holdsState,
            QStringLiteral("Real app state — documents, licences, accounts. Reinstalling will not bring it back.")};
}

// Answers for the present moment only. The safety rules are built anew for each call, and a
// removal asks the guard again.
bool UninstallerManager::canTrash(const QUrl& url) {
    return trashPath(url, core::TrashSafety::current()).has_value();
}

bool UninstallerManager::isOwnApp(const QUrl& url, const std::optional<platform::InstalledApp>& record) {
    const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
    if (path.isEmpty()) return false;
    const QString desktopName = QGuiApplication::desktopFileName();
    // An application that has set no desktop file name is recognised by the built-in identifier.
    const QString identifier = desktopName.isEmpty() ? ownIdentifier : desktopName;
    const QString file = QFileInfo(path).fileName();
    // 8 is the length of ".desktop", so what remains is the entry's id.
    if (file.endsWith(QLatin1String(".desktop")) && file.chopped(8) == identifier) return true;
    if (record && record->desktopId == identifier) return true;
    // The file the program runs from, however it is listed.
    QStringList own;
    // An AppImage runs from a temporary mount, so its executable path is not the file the user
    // sees. The runtime puts that file's path in APPIMAGE, and both paths count as this program.
    appendCanonical(own, QProcessEnvironment::systemEnvironment().value(QStringLiteral("APPIMAGE")));
    appendCanonical(own, platform::port<platform::AppPaths>().executablePath());
    if (own.contains(canonicalOf(path))) return true;
    // Catches an entry with another name that starts this program; comparing canonical paths also
    // sees through links.
    return record && !record->executable.isEmpty() && own.contains(canonicalOf(record->executable));
}

// Names a candidate only. For apps of the other kinds the files belong to a package manager, so
// there is nothing to move here; whether a candidate may really go is decided in appFileVerdict().
std::optional<QUrl> UninstallerManager::appTrashURL(const std::optional<platform::InstalledApp>& record) {
    if (!record || record->executable.isEmpty()) return std::nullopt;
    if (record->kind != AppKind::appImage && record->kind != AppKind::desktop) return std::nullopt;
    return QUrl::fromLocalFile(record->executable);
}

AppFileVerdict UninstallerManager::appFileVerdict(const platform::InstalledApp& record,
                                                  const std::vector<platform::InstalledApp>& all,
                                                  platform::PackageOwnership& packages,
                                                  const core::TrashSafety& safety) {
    // The url stays empty until all checks have passed, so every early return means "not movable".
    // keptReason is filled only when there was a candidate file to explain.
    AppFileVerdict v;
    const auto url = appTrashURL(record);
    if (!url) return v;
    v.program = url->toLocalFile();
    const QString program = canonicalOf(v.program);
    const QString shown = QStringLiteral("“") +
                          platform::displayPath(core::abbreviatedHomePath(*url, safety.home)) +
                          QStringLiteral("”");
    // Another entry's program too.
    for (const platform::InstalledApp& other : all) {
        // The entry must not be compared with itself, or each app would appear to share its own
        // program.
        if (other.entryPath == record.entryPath || other.executable.isEmpty()) continue;
        // Canonical paths on both sides, so two entries that reach one file through different
        // links still count as sharing it.
        if (canonicalOf(other.executable) == program) {
            v.keptReason = QStringLiteral("The program file %1 stays: “%2” starts it too.").arg(shown, other.name);
            return v;
        }
    }
    // Its own folder: an AppImage is one; else ~/Applications, or a folder named for the app.
    bool own = record.kind == AppKind::appImage;
    const QString& home = safety.home;
    const QString apps = canonicalOf(home + QStringLiteral("/Applications"));
    // Holds only for a file lying directly in ~/Applications. One in a subfolder has to pass the
    // name test below.
    if (!own && !home.isEmpty() && QFileInfo(program).absolutePath() == apps) own = true;
    QStringList names{record.name, record.desktopId};
    names += record.aliases;
    // Climbs from the program's folder and stops at the home folder, which is not strictly inside
    // itself. For ~/Tools/Foo/bin/foo and the name "Foo" it tries "bin", then "Foo", and ends
    // there with own set. The stem test lets a folder such as "Foo.x86_64" count too.
    for (QString up = QFileInfo(program).absolutePath(); !own && core::isPathStrictlyInside(up, home);
         up = QFileInfo(up).absolutePath()) {
        const QString folder = QFileInfo(up).fileName();
        for (const QString& n : names)
            if (!n.isEmpty() && (folder.compare(n, Qt::CaseInsensitive) == 0 ||
                                 stemOf(folder).compare(n, Qt::CaseInsensitive) == 0))
                own = true;
    }
    if (!own) {
        v.keptReason = QStringLiteral("The program file %1 stays: it is not in a folder of this app's own, so other "
                                      "programs may use it.")
                           .arg(shown);
        return v;
    }
    // The same guard the removal uses, so a file offered here is judged by the same rule when it
    // is moved.
    const auto moved = trashPath(*url, safety);
    if (!moved) {
        v.keptReason = QStringLiteral("The program file %1 stays: it lies outside your home folder or in a folder "
                                      "that nothing is moved from.")
                           .arg(shown);
        return v;
    }
    // A package that others need: removing its file breaks them. Asked last, since it reads dpkg's lists.
    for (const QString& path : program == v.program ? QStringList{program} : QStringList{v.program, program}) {
        // When the recorded path and its canonical form differ, both are looked up, as a package
        // may list either one. A path without an owner says nothing against the move.
        const auto owner = packages.ownerOf(path);
        if (!owner) continue;
        const qsizetype n = packages.dependentsOf(*owner).size();
        // An owner that no other package depends on does not hold the file back.
        if (n > 0) {
            v.keptReason = QStringLiteral("The program file %1 stays: it belongs to the package “%2”, which %3 other "
                                          "installed %4.")
                               .arg(shown, *owner)
                               .arg(n)
                               .arg(n == 1 ? QStringLiteral("package needs") : QStringLiteral("packages need"));
            return v;
        }
    }
    // The only place where url is set; moved records the path the guard approved.
    v.url = url;
    v.moved = *moved;
    return v;
}

std::optional<QString> UninstallerManager::removalCommand(const platform::InstalledApp& r) {
    // The id goes into a line the user pastes into a shell: only names a package manager itself allows.
    static const QRegularExpression dpkgName(QStringLiteral("^[a-z0-9][a-z0-9+.-]+$"));
    // Needs at least two parts joined by dots: "org.example.App" passes, while "App" or an id with
    // a space or semicolon gives no command.
    static const QRegularExpression flatpakId(QStringLiteral("^[A-Za-z0-9_-]+(\\.[A-Za-z0-9_-]+)+$"));
    // The first character can't be a hyphen, so the id can't be read as an option of the command.
    static const QRegularExpression snapName(QStringLiteral("^[a-z0-9][a-z0-9-]*$"));
    switch (r.kind) {
    case AppKind::dpkg:
        if (dpkgName.match(r.packageId).hasMatch()) return QStringLiteral("sudo apt remove ") + r.packageId;
        break;
    case AppKind::flatpak:
        if (flatpakId.match(r.packageId).hasMatch())
            return (r.userInstall ? QStringLiteral("flatpak uninstall --user ") : QStringLiteral("flatpak uninstall ")) + r.packageId;
        break;
    case AppKind::snap:
        if (snapName.match(r.packageId).hasMatch()) return QStringLiteral("sudo snap remove ") + r.packageId;
        break;
    // No package manager stands behind these two kinds, so there is no command to offer;
    // appTrashURL() covers them instead.
    case AppKind::desktop:
    case AppKind::appImage:
        break;
    }
    return std::nullopt;
}

RemovalTally UninstallerManager::removeWorker(const QList<LeftoverItem>& items, const std::optional<QUrl>& appURL,
                                              const QString& appName, quint64 appSizeBytes) {
    RemovalTally tally;
    // Folders and safety rules are read afresh here, because the disk may have changed since the
    // scan.
    const platform::UserFolderSet folders = platform::port<platform::UserFolders>().folders();
    const core::TrashSafety safety = core::TrashSafety::current(folders.home);
    const QList<LeftoverFolder> searched = searchedFolders(folders, safety);
    const std::shared_ptr<platform::Trash> trash = platform::portShared<platform::Trash>();
    for (const LeftoverItem& item : items) {
        const QString name = platform::displayPath(item.url.fileName());
        const auto path = leftoverTrashPath(item.url, searched, safety);
        // Refused means the guard said no and nothing was tried; failures holds moves that were
        // tried and went wrong, with their text. Neither stops the items that follow.
        if (!path) {
            tally.refused << name;
            continue;
        }
        if (const auto failure = trash->moveToTrash(*path)) {
            tally.failures << name + QStringLiteral(": ") + *failure;
            continue;
        }
        // finishRemoval() looks leftovers up by url.path(), so the same form has to be stored
        // here.
        tally.trashedPaths.insert(item.url.path());
        tally.bytes += item.sizeBytes;
    }
    // Must come before the app is added below, since it overwrites the count with the number of
    // distinct leftovers moved.
    tally.count = tally.trashedPaths.size();
    if (appURL) {
        // The program file is no child of a searched folder as a rule, so it goes through the
        // general guard instead of leftoverTrashPath().
        const auto path = trashPath(*appURL, safety);
        // remove() passes an empty URL for an app that must stay; it gets no path here and so is
        // listed by name as refused.
        if (!path || isOwnApp(*appURL)) {
            tally.refused << appName;
        } else if (const auto failure = trash->moveToTrash(*path)) {
            tally.failures << appName + QStringLiteral(": ") + *failure;
        } else {
            tally.bytes += appSizeBytes;
            tally.count += 1;
            tally.appRemoved = true;
        }
    }
    return tally;
}

QString UninstallerManager::messageFor(const RemovalTally& t) {
    QStringList parts;
    // This sentence comes first even when nothing moved, for example "Moved 0 items to the Trash.
    // Refused (protected location): Foo".
    parts << QStringLiteral("Moved %1 %2 to the Trash.").arg(t.count).arg(core::plural(t.count, "item", "items"));
    if (!t.refused.isEmpty()) parts << QStringLiteral("Refused (protected location): ") + t.refused.join(QStringLiteral(", "));
    if (!t.failures.isEmpty()) parts << QStringLiteral("failed: ") + t.failures.join(QStringLiteral("; "));
    return parts.join(QLatin1Char(' '));
}

std::optional<ui::ActionOutcome> UninstallerManager::outcomeFor(const RemovalTally& t, const QString& appName) {
    // With nothing moved there is no success to announce; the message from messageFor() alone
    // tells what happened.
    if (t.count <= 0) return std::nullopt;
    QString detail;
    if (t.appRemoved) {
        // The count includes the app itself: a tally of 4 with the app removed reads "Foo and 3
        // leftovers, to the Trash".
        const qint64 n = t.count - 1;
        detail = appName +
                 QStringLiteral(" and %1 %2, to the Trash").arg(n).arg(core::plural(n, "leftover", "leftovers"));
    } else {
        detail = QStringLiteral("%1 %2 moved to the Trash")
                     .arg(t.count)
                     .arg(core::plural(t.count, "leftover", "leftovers"));
    }
    return ui::ActionOutcome::make(ui::ActionTier::payoff,
                                   t.appRemoved ? QStringLiteral("App removed") : QStringLiteral("Leftovers cleared"),
                                   ui::ActionValue::bytes(t.bytes), detail);
}

// --- the instance ---

UninstallerManager::UninstallerManager(QObject* parent) : QObject(parent) {
    qCDebug(lifecycle).noquote() << "UninstallerManager constructed";
}

void UninstallerManager::loadApps() {
    if (loadingApps_) {
        // However many calls arrive during one load, they lead to a single further load, which
        // then sees whatever changed in between.
        reloadApps_ = true;
        return;
    }
    loadingApps_ = true;
    auto source = platform::portShared<platform::InstalledApps>();
    // A manager that goes while its listing runs gets nothing back (a continuation bound to it would be
    // handed a dead object).
    auto packages = platform::portShared<platform::PackageOwnership>();
    using Loaded = std::pair<std::vector<platform::InstalledApp>, QHash<QString, AppFileVerdict>>;
    core::runOffMain(
        this,
        [source, packages] {
            Loaded loaded{source->list(), {}};
            const core::TrashSafety safety = core::TrashSafety::current();
            // Each verdict compares the app with the whole list and may query the package lists,
            // slow work that would block the interface on the main thread.
            for (const platform::InstalledApp& r : loaded.first)
                loaded.second.insert(r.entryPath, appFileVerdict(r, loaded.first, *packages, safety));
            return loaded;
        },
        [this](Loaded loaded) {
        // Records and verdicts are replaced together before the signal, so a handler never sees
        // the apps of one load with the verdicts of another.
        records_.clear();
        for (platform::InstalledApp& r : loaded.first) records_.insert(r.entryPath, std::move(r));
        appFiles_ = std::move(loaded.second);
        loadingApps_ = false;
        emit appsChanged();
        // loadingApps_ has to be false by now, or this call would only set the flag again and
        // return. The exchange clears the flag first, so one request causes one reload.
        if (std::exchange(reloadApps_, false)) loadApps();
    });
}

std::optional<platform::InstalledApp> UninstallerManager::record(const QString& bundlePath) const {
    const auto it = records_.constFind(bundlePath);
    if (it == records_.constEnd()) return std::nullopt;
    return *it;
}

QFuture<void> UninstallerManager::scanLeftovers(const core::AppDiskUsage& app) {
    // The caller gets a finished future at once, although the running scan, perhaps for another
    // app, continues.
    if (scanning_) return QtFuture::makeReadyFuture();
    setScanning(true);
    const QString path = app.bundleURL.path();
    // Emptied and announced before the work starts, so the previous app's leftovers are not on
    // show under the new one.
    leftovers_.clear();
    leftoversFor_ = path;
    emit leftoversChanged();
    setLastMessage(std::nullopt);
    // Copied before the worker starts, because loadApps() may replace records_ while the scan
    // runs.
    const auto rec = record(path);
    return QtConcurrent::run(core::workPool(), [app, rec] {
               const platform::UserFolderSet folders = platform::port<platform::UserFolders>().folders();
               return findLeftovers(app.bundleURL, app.name, rec,
                                    searchedFolders(folders, core::TrashSafety::current(folders.home)));
           })
        .then([](QList<LeftoverItem> found) {
            // Nothing to measure. The list is wrapped in a ready future because both branches must
            // return the same type, which unwrap() below flattens.
            if (found.isEmpty()) return QtFuture::makeReadyFuture(found);
            QStringList paths;
            for (const LeftoverItem& item : found) paths << item.id;
            return core::measureDiskUsage(paths).then(core::workPool(), [found](core::DiskUsageTable sizes) mutable {
                // An item missing from the table keeps the size findLeftovers() gave it.
                for (LeftoverItem& item : found)
                    if (const auto it = sizes.constFind(item.id); it != sizes.constEnd()) item.sizeBytes = *it;
                // Largest first; items of equal size keep the order in which the folders were
                // searched.
                std::stable_sort(found.begin(), found.end(),
                                 [](const LeftoverItem& a, const LeftoverItem& b) { return a.sizeBytes > b.sizeBytes; });
                return found;
            });
        })
        .unwrap()
        .then(this, [this, path](QList<LeftoverItem> found) {
            leftovers_ = std::move(found);
            leftoversFor_ = path;
            emit leftoversChanged();
            qCDebug(lifecycle).noquote() << "UninstallerManager scanned" << leftovers_.size() << "leftovers";
            // Runs while scanning_ is still true, so a scan requested from inside this callback
            // returns without starting.
            if (onScanCompleted) onScanCompleted();
            setScanning(false);
        });
}

QFuture<void> UninstallerManager::remove(const core::AppDiskUsage& app, const QList<LeftoverItem>& items, bool includeApp) {
    // One removal at a time: a second request is dropped, not queued.
    if (removing_) return QtFuture::makeReadyFuture();
    setRemoving(true);
    const QString path = app.bundleURL.path();
    // Only leftovers found for this very app go with it.
    QList<LeftoverItem> mine;
    for (const LeftoverItem& item : items)
        if (item.appPath == path) mine << item;
    std::optional<QUrl> appURL;
    if (includeApp) {
        const auto rec = record(path);
        const auto target = appFile(path).url;
        // An empty URL is refused by the guard, so a packaged, kept or own app is named as refused.
        appURL = target && !isOwnApp(app.bundleURL, rec) ? *target : QUrl();
    }
    const QString name = app.name;
    const quint64 size = app.sizeBytes;
    // The worker gets copies and does not touch this object; the tally comes back through a
    // continuation bound to it.
    return QtConcurrent::run(core::workPool(), [mine, appURL, name, size] { return removeWorker(mine, appURL, name, size); })
        .then(this, [this, name](RemovalTally tally) { finishRemoval(tally, name); });
}

void UninstallerManager::finishRemoval(const RemovalTally& tally, const QString& appName) {
    qCDebug(lifecycle).noquote() << "UninstallerManager removed" << tally.count << "refused" << tally.refused.size()
                                 << "failed" << tally.failures.size();
    // Called even when nothing was moved, and before the result, message and list are updated.
    if (onUninstalled) onUninstalled(tally.bytes, tally.count, tally.appRemoved);
    // Without an outcome lastResult_ keeps its earlier value, so a fully refused removal does not
    // replace it.
    if (const auto outcome = outcomeFor(tally, appName)) {
        lastResult_ = *outcome;
        emit lastResultChanged();
    }
    setLastMessage(messageFor(tally));
    const qsizetype before = leftovers_.size();
    // Only what reached the Trash leaves the list; refused and failed items stay for another try.
    // Matching by path also works if a scan has replaced the list in the meantime.
    leftovers_.erase(std::remove_if(leftovers_.begin(), leftovers_.end(),
                                    [&tally](const LeftoverItem& i) { return tally.trashedPaths.contains(i.url.path()); }),
                     leftovers_.end());
    if (leftovers_.size() != before) emit leftoversChanged();
    // Comes last, so whoever waits for isRemoving to turn false finds message, result and list
    // already up to date.
    setRemoving(false);
}

// Like the two setters below, it signals only on a real change, so repeated calls with one value
// cause no extra updates.
void UninstallerManager::setScanning(bool v) {
    if (scanning_ == v) return;
    scanning_ = v;
    emit isScanningChanged();
}

void UninstallerManager::setRemoving(bool v) {
    if (removing_ == v) return;
    removing_ = v;
    emit isRemovingChanged();
}

// An absent value clears the message, as scanLeftovers() does when a new scan starts.
void UninstallerManager::setLastMessage(std::optional<QString> m) {
    if (lastMessage_ == m) return;
    lastMessage_ = std::move(m);
    emit lastMessageChanged();
}

} // namespace kestrova::cleanup
