/*
 * Builds the list of watched folders and picks from it the ones whose sizes may be summed. The
 * session's folder set becomes a vector of optional rows, where an absent folder or a refused
 * cache home leaves an empty slot. One closing loop then drops empty slots and paths that are not
 * absolute, and merges rows that share a path. Nested rows stay in the list on purpose, so a total
 * has to go through topLevelPaths, which works on path text alone. Nothing here measures or
 * deletes: rank, reason and method are only attached to each path.
 */
#include "storage/StorageCatalogue.h"

#include "core/Log.h"
#include "core/TrashSafety.h"
#include "platform/Port.h"

#include <QHash>
#include <optional>

namespace kestrova::storage {
namespace {

using core::ReclaimRank;
using C = StorageCategory;
using M = ReclaimMethod;

// Strings and method come in by value and are moved on, so a temporary is not copied again, while
// a folder passed from the session's set stays intact there.
StorageLocation row(QString path, QString label, C category, ReclaimRank rank, QString reason, M method) {
    return {std::move(path), std::move(label), category, rank, std::move(reason), std::move(method)};
}

} // namespace

// An empty side returns the other one unchanged. With an empty base the result stays relative, and
// storageCatalogue counts on that: an unset home turns “.npm” into just “.npm”, which its closing
// loop drops because it lacks the leading slash.
QString joinPathComponent(const QString& base, const QString& relative) {
    if (base.isEmpty()) return relative;
    if (relative.isEmpty()) return base;
    QString b = base;
    // The length test keeps the root: “/home/u//” shrinks to “/home/u”, but “//” stops at “/”
    // instead of becoming empty.
    while (b.size() > 1 && b.endsWith(QLatin1Char('/')))
        b.chop(1);
    QString r = relative;
    while (r.startsWith(QLatin1Char('/')))
        r.remove(0, 1);
    // A base of “/” already ends in the separator, so “/” and “opt” give “/opt”, where the general
    // form would give “//opt”.
    return b == QStringLiteral("/") ? b + r : b + QLatin1Char('/') + r;
}

// The order of the rows matters twice: it is the order of the result, and between two rows with
// the same path and rank the earlier one wins. A new row can go straight into the vector, since
// the closing loop checks each of them, but one that lies under the cache home has to pass through
// cacheRow.
QList<StorageLocation> storageCatalogue(const platform::UserFolderSet& f) {
    const QString& h = f.home;
    // Holds the folder set by reference, so it is usable only during this call. The literals it
    // receives carry no leading slash, which is what lets a row with an empty home be recognised
    // and dropped later.
    auto home = [&](const char* relative) { return joinPathComponent(h, QString::fromUtf8(relative)); };
    auto below = [](const QString& base, const char* relative) {
        return joinPathComponent(base, QString::fromUtf8(relative));
    };
    const QString ownFiles = QStringLiteral("Your own files.");
    // A cache home the shared guard refuses (one that is, holds or lies in a user folder) gives no cache
    // rows at all: their contents would be offered as rebuildable when they are the user's own files.
    const auto cacheRefusal = core::TrashSafety::current(h).rootRefusal(core::canonicalOf(f.cacheHome));
    // The refusal is logged once here, with its reason, because afterwards the rows are merely
    // absent from the result.
    if (cacheRefusal) core::logCleanerRootRefused(QStringLiteral("XDG_CACHE_HOME"), *cacheRefusal);
    // Wraps the rows at or below the cache home: Homebrew, pip and the cache folder itself. The
    // row is built before the wrapper sees it, and a refusal then discards it. Caches at fixed
    // places under home, such as “.npm” or “.gradle”, do not depend on XDG_CACHE_HOME and are
    // listed either way.
    auto cacheRow = [&](std::optional<StorageLocation> r) { return cacheRefusal ? std::nullopt : std::move(r); };
    // Appended to the reason of the fixed system paths. It is only text, so the method has to
    // agree with it: those rows carry review or a command to run, never trashContents.
    const QString outside = QStringLiteral(" Outside your home folder, so Kestrova will not touch it.");

    // Rows whose folder may be missing on this session; they are dropped then, never measured as home.
    std::vector<std::optional<StorageLocation>> rows = {
        row(QStringLiteral("/opt"), QStringLiteral("Applications (/opt)"), C::applications,
            ReclaimRank::holdsState,
            QStringLiteral(
                "Software installed outside the package manager, often large. Removing it is a decision "
                "only you can make.") +
                outside,
            M::review()),
        row(home("Applications"), QStringLiteral("User Applications"), C::applications,
            ReclaimRank::holdsState, QStringLiteral("Apps installed for you alone."), M::review()),
        row(below(f.dataHome, "flatpak"), QStringLiteral("Flatpak apps (you)"), C::applications,
            ReclaimRank::holdsState,
            QStringLiteral(
                "Flatpak apps and runtimes installed for you. Runtimes that no app needs any more stay "
                "behind; “flatpak uninstall --user --unused” removes them."),
            M::command(QStringLiteral("flatpak uninstall --user --unused"))),
        row(QStringLiteral("/var/lib/flatpak"), QStringLiteral("Flatpak apps (shared)"), C::applications,
            ReclaimRank::holdsState,
            QStringLiteral("Flatpak apps and runtimes shared by every user.") + outside,
            M::command(QStringLiteral("flatpak uninstall --unused"))),
        row(QStringLiteral("/var/lib/snapd/snaps"), QStringLiteral("Snap packages"), C::applications,
            ReclaimRank::rebuildsSlowly,
            QStringLiteral(
                "Snap keeps earlier revisions of every package. “snap list --all” shows the disabled "
                "ones.") +
                outside,
            M::command(QStringLiteral("snap list --all"))),
        row(home(".android/avd"), QStringLiteral("Android emulators"), C::developer,
            ReclaimRank::rebuildsSlowly,
            QStringLiteral(
                "Emulator devices and their data. System images re-download, but slowly, and a device "
                "holds whatever you installed on it."),
            M::review()),
        row(home(".npm"), QStringLiteral("npm cache"), C::packages, ReclaimRank::rebuilds,
            QStringLiteral(
                "Downloaded packages, re-fetched on demand. Equivalent to “npm cache clean --force”."),
            M::trashContents()),
        cacheRow(row(below(f.cacheHome, "Homebrew"), QStringLiteral("Homebrew cache"), C::packages,
                     ReclaimRank::rebuilds,
                     QStringLiteral("Downloaded bottles, kept after installation. Equivalent to “brew cleanup”."),
                     M::trashContents())),
        cacheRow(row(below(f.cacheHome, "pip"), QStringLiteral("pip cache"), C::packages, ReclaimRank::rebuilds,
                     QStringLiteral("Downloaded packages and built wheels, re-fetched on demand. Equivalent to "
                                    "“pip cache purge”."),
                     M::trashContents())),
        row(home(".bun"), QStringLiteral("Bun"), C::packages, ReclaimRank::holdsState,
            QStringLiteral(
                "Holds the Bun runtime itself alongside its install cache. Clearing it uninstalls Bun."),
            M::review()),
        row(home(".rustup"), QStringLiteral("Rust toolchains"), C::packages, ReclaimRank::rebuildsSlowly,
            QStringLiteral(
                "Whole toolchains, re-downloadable but large. “rustup toolchain list” shows which you "
                "still use."),
            M::command(QStringLiteral("rustup toolchain list"))),
        row(home(".cargo"), QStringLiteral("Cargo"), C::packages, ReclaimRank::holdsState,
            QStringLiteral(
                "The registry cache re-downloads, but “~/.cargo/bin” holds tools you installed with "
                "“cargo install” and nothing else records what they were."),
            M::review()),
        row(home(".gradle"), QStringLiteral("Gradle"), C::packages, ReclaimRank::rebuilds,
            QStringLiteral("Build cache and downloaded dependencies, both re-fetched on the next build."),
            M::trashContents()),
        row(home(".m2/repository"), QStringLiteral("Maven repository"), C::packages, ReclaimRank::rebuilds,
            QStringLiteral("Downloaded dependencies, re-fetched on the next build."), M::trashContents()),
        // Go writes its module cache read-only, so moving it to the Trash fails; its own command clears it.
        row(home("go/pkg/mod"), QStringLiteral("Go module cache"), C::packages, ReclaimRank::rebuilds,
            QStringLiteral(
                "Downloaded modules, re-fetched on the next build. The files are read-only, so clear "
                "them with “go clean -modcache”."),
            M::command(QStringLiteral("go clean -modcache"))),
        row(home(".pub-cache"), QStringLiteral("Dart/Flutter packages"), C::packages, ReclaimRank::rebuilds,
            QStringLiteral("Re-downloaded by “pub get”."), M::trashContents()),
        row(home("flutter"), QStringLiteral("Flutter SDK"), C::packages, ReclaimRank::holdsState,
            QStringLiteral("The SDK checkout itself, including any local changes to it."), M::review()),
        row(home(".ollama"), QStringLiteral("Ollama models"), C::packages, ReclaimRank::rebuildsSlowly,
            QStringLiteral(
                "Local models, gigabytes each. They re-download, but slowly — remove them by name so you "
                "keep the ones you use."),
            M::command(QStringLiteral("ollama list"))),
        row(home(".docker"), QStringLiteral("Docker"), C::packages, ReclaimRank::holdsState,
            QStringLiteral(
                "Docker's disk image grows and never shrinks on its own, and it holds your containers "
                "and volumes. Prune it rather than deleting it."),
            M::command(QStringLiteral("docker system prune"))),
        row(home(".docker/desktop"), QStringLiteral("Docker Desktop data"), C::packages,
            ReclaimRank::holdsState,
            QStringLiteral(
                "Holds the VM disk image. Reclaim it from inside Docker Desktop rather than deleting "
                "this folder."),
            M::review()),
        row(below(f.dataHome, "containers"), QStringLiteral("Podman storage"), C::packages,
            ReclaimRank::holdsState,
            QStringLiteral(
                "Images, containers and volumes of rootless Podman. Prune them rather than deleting "
                "this folder."),
            M::command(QStringLiteral("podman system prune"))),
        row(QStringLiteral("/var/cache/apt/archives"), QStringLiteral("APT package cache"), C::packages,
            ReclaimRank::rebuilds,
            QStringLiteral("Downloaded packages, kept after installation. Equivalent to “sudo apt clean”.") +
                outside,
            M::command(QStringLiteral("sudo apt clean"))),
    };
    // For the folders a session can lack. An absent one gives an empty slot, whereas dereferencing
    // it or putting an empty string in its place would produce a row for a folder that does not
    // exist.
    auto userDir = [&](const std::optional<QString>& path, QString label, C category, ReclaimRank rank,
                       QString reason, M method) -> std::optional<StorageLocation> {
        if (!path) return std::nullopt;
        return row(*path, std::move(label), category, rank, std::move(reason), std::move(method));
    };
    rows.push_back(userDir(f.documents, QStringLiteral("Documents"), C::userData, ReclaimRank::protected_,
                           ownFiles, M::review()));
    rows.push_back(userDir(f.desktop, QStringLiteral("Desktop"), C::userData, ReclaimRank::protected_,
                           ownFiles, M::review()));
    // The one user folder here that offers its contents for the Trash, so its rank matters when
    // paths coincide. With Documents set to the same folder, the protected Documents row is
    // already in place and this one is discarded. With Pictures set to it, the later Pictures row
    // replaces this one.
    rows.push_back(userDir(
        f.downloads, QStringLiteral("Downloads"), C::userData, ReclaimRank::holdsState,
        QStringLiteral(
            "Usually the fastest safe win — installers and archives already used. But these are files "
            "you chose to keep, so nothing here is pre-selected and everything goes to the Trash."),
        M::trashContents()));
    rows.push_back(userDir(f.videos, QStringLiteral("Videos"), C::media, ReclaimRank::protected_, ownFiles,
                           M::review()));
    rows.push_back(
        userDir(f.music, QStringLiteral("Music"), C::media, ReclaimRank::protected_, ownFiles, M::review()));
    rows.push_back(userDir(f.pictures, QStringLiteral("Pictures"), C::media, ReclaimRank::protected_,
                           QStringLiteral("Your own photo libraries."), M::review()));
    // This folder also contains the flatpak, containers and Trash rows. All of them stay listed,
    // and topLevelPaths leaves the inner ones out of a sum.
    rows.push_back(
        row(f.dataHome, QStringLiteral("Application data (you)"), C::userData, ReclaimRank::protected_,
            QStringLiteral("Real app state, not cache — settings, licences, saved sessions. Large "
                           "entries usually belong to one app; use ") +
                QStringLiteral("Uninstaller") + QStringLiteral(" to remove an app and its data together."),
            M::review()));
    rows.push_back(
        row(f.configHome, QStringLiteral("Settings (you)"), C::userData, ReclaimRank::protected_,
            QStringLiteral("The settings of every app you use. Usually small, but losing them resets "
                           "every app."),
            M::review()));
    rows.push_back(
        row(f.stateHome, QStringLiteral("App state & logs"), C::userData, ReclaimRank::holdsState,
            QStringLiteral("Histories, recent files and logs that apps keep between runs. Not cache: "
                           "clearing it loses what apps remember."),
            M::review()));
    rows.push_back(row(home(".var/app"), QStringLiteral("Flatpak app data"), C::containers,
                       ReclaimRank::protected_,
                       QStringLiteral("Flatpak apps keep all of their data in here."), M::review()));
    rows.push_back(row(home("snap"), QStringLiteral("Snap app data"), C::containers, ReclaimRank::protected_,
                       QStringLiteral("Snap apps keep all of their data in here."), M::review()));
    // Encloses the Homebrew and pip rows above, and goes through the same wrapper, so a refused
    // cache home removes all three together.
    rows.push_back(cacheRow(
        row(f.cacheHome, QStringLiteral("User caches"), C::packages, ReclaimRank::rebuilds,
            QStringLiteral("Cache Cleaner") + QStringLiteral(" reviews these individually, with a rank "
                                                             "per item."),
            M::cacheCleaner())));
    rows.push_back(row(home(".thunderbird"), QStringLiteral("Mail"), C::userData, ReclaimRank::protected_,
                       QStringLiteral("Your mailboxes and their attachments."), M::review()));
    rows.push_back(
        row(QStringLiteral("/var/log/journal"), QStringLiteral("System journal"), C::systemData,
            ReclaimRank::rebuildsSlowly,
            QStringLiteral("The system's logs. The journal trims itself to its size limit; “journalctl "
                           "--vacuum-time=2weeks” trims it sooner.") +
                outside,
            M::command(QStringLiteral("journalctl --vacuum-time=2weeks"))));
    // One row for each swap file, all with the same label, so only the path tells them apart.
    // Without swap files the loop adds nothing.
    for (const QString& swap : f.swapFiles)
        rows.push_back(
            row(swap, QStringLiteral("Swap file"), C::systemData, ReclaimRank::protected_,
                QStringLiteral("Managed by Linux. Large sustained swap means memory pressure, not a "
                               "cleanup job — see the Memory tab."),
                M::review()));
    // The rank says the space can be reclaimed, yet the method is review: rank and method are
    // independent, and code that acts on a row must look at the method too.
    rows.push_back(
        row(below(f.dataHome, "Trash"), QStringLiteral("Trash"), C::trash, ReclaimRank::rebuilds,
            QStringLiteral("Already deleted as far as your apps are concerned. Emptying the Trash is what "
                           "actually frees the space — and it is the one cleanup that cannot be undone, "
                           "so Kestrova leaves it to the file manager."),
            M::review()));

    QList<StorageLocation> catalogue;
    // Holds indexes and not pointers, because appending to the catalogue can move its elements.
    QHash<QString, qsizetype> seen; // path → its row in the catalogue
    for (auto& r : rows) {
        // A row without a usable path would be measured as something else.
        if (!r || r->path.isEmpty() || !r->path.startsWith(QLatin1Char('/'))) continue;
        // One that repeats an earlier path (two user folders set to one place) would count it twice: the
        // place keeps one row, the most protective of them, so Pictures set to Downloads is never
        // treated as Downloads.
        if (const auto earlier = seen.constFind(r->path); earlier != seen.cend()) {
            // The reference stays valid because nothing is appended before the loop continues.
            StorageLocation& kept = catalogue[*earlier];
            // Replaces the whole row, so label, reason and method change along with the rank and
            // cannot contradict it. The row keeps its earlier position, and its path is the same,
            // so the entry in seen still fits. On equal ranks the first row stays.
            if (static_cast<int>(r->rank) > static_cast<int>(kept.rank)) kept = std::move(*r);
            continue;
        }
        // Must run before the append: the current size is the index the new row is about to get,
        // and the path has to be read before the row is moved away.
        seen.insert(r->path, catalogue.size());
        catalogue.append(std::move(*r));
    }
    return catalogue;
}

// The folders are read anew on each call, so a changed session shows up in the next catalogue. The
// rows hold their own strings and do not depend on the folder set afterwards.
QList<StorageLocation> storageCatalogue() {
    return storageCatalogue(platform::port<platform::UserFolders>().folders());
}

// Compares each location with all the others, which is quadratic but independent of their order.
// For “/home/u/.docker” and “/home/u/.docker/desktop” only the first is returned, since its size
// already includes the second. Nothing is looked up on disk, so a folder reached through a
// symbolic link counts as separate.
QSet<QString> topLevelPaths(const QList<StorageLocation>& locations) {
    QSet<QString> result;
    for (const StorageLocation& p : locations) {
        bool nested = false;
        for (const StorageLocation& q : locations) {
            // A location must not count as its own parent. That would happen to a path ending in a
            // separator, such as “/”, which starts with its own prefix.
            if (q.path == p.path) continue;
            // The separator makes the test respect whole names: “/opt” becomes “/opt/”, which
            // matches “/opt/tool” but not “/optional”. A path that already ends in one is used as
            // it is, because “//” would match nothing below the root.
            const QString prefix = q.path.endsWith(QLatin1Char('/')) ? q.path : q.path + QLatin1Char('/');
            if (p.path.startsWith(prefix)) {
                nested = true;
                break;
            }
        }
        if (!nested) result.insert(p.path);
    }
    return result;
}

} // namespace kestrova::storage
