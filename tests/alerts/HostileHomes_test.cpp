// Every cleaner that moves files to the Trash, run for real over the same hostile homes: whatever
// XDG_CACHE_HOME and TMPDIR say, whatever links a cache holds and whatever program an app starts, a
// listing of the home taken before and after differs only inside that cleaner's own targets.

#include "../cleanup/CacheFixture.h"

#include "alerts/AdviceTrash.h"
#include "cleanup/CacheManager.h"
#include "cleanup/UninstallerManager.h"
#include "platform/fake/FakeInstalledApps.h"
#include "platform/fake/FakeStorageVolume.h"
#include "platform/linux/DpkgPackageOwnership.h"
#include "platform/linux/XdgAppPaths.h"
#include "platform/linux/XdgUserFolders.h"
#include "storage/StorageCatalogue.h"
#include "storage/StorageReclaimer.h"

#include <QDirIterator>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>

using namespace kestrova;
using platform::AppKind;
using platform::InstalledApp;
using platform::ScopedPort;

namespace {

// Every entry below `root`, links not followed: its type, its size (files) or its target (links).
std::map<QString, QString> listing(const QString& root) {
    // Keyed by the path below the root, so two listings of one home compare entry by entry: root +
    // "/Documents/pip" becomes "/Documents/pip".
    std::map<QString, QString> out;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st {};
        // lstat describes the link itself where stat would describe its target. An entry that
        // cannot be read is left out.
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0) continue;
        QString facts;
        if (S_ISLNK(st.st_mode)) facts = "link " + QFile::symLinkTarget(path);
        else if (S_ISDIR(st.st_mode)) facts = "folder";
        else facts = "file " + QString::number(st.st_size);
        out[path.mid(root.size())] = facts;
    }
    return out;
}

// The entries whose listing changed, as paths below the home ("/Documents/pip").
QStringList changes(const std::map<QString, QString>& before, const std::map<QString, QString>& after) {
    // The first pass finds what vanished or changed and the second what is new, so no path is
    // reported twice.
    QStringList changed;
    for (const auto& [path, facts] : before) {
        const auto it = after.find(path);
        if (it == after.end() || it->second != facts) changed << path;
    }
    for (const auto& [path, facts] : after)
        if (!before.count(path)) changed << path;
    return changed;
}

// The added slash keeps a neighbour out: "/.cache/pipx" is not within "/.cache/pip". An empty list
// of targets contains nothing, so any change at all then fails the test.
bool within(const QString& path, const QStringList& targets) {
    for (const QString& t : targets)
        if (path == t || path.startsWith(t + "/")) return true;
    return false;
}

// An empty string is not the same as nullptr here: it adds nothing to the home, so the variable
// names the home itself.
struct Case {
    const char* name;
    const char* cacheHome; // below the home; nullptr: unset
    const char* tempDir;   // below the home
};

// GoogleTest finds this overload by the argument's type and prints the name of the case in place
// of its raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class HostileHomes : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        h = test::trashSandboxFolder(QStringLiteral("hostile"));
        outside = test::trashSandboxFolder(QStringLiteral("hostile-system"));
        for (const char* dir : {"Documents/pip", "Documents/FooApp", "Pictures", "Downloads", ".cache/pip",
                                ".config/FooApp", ".local/share/FooApp", ".deno/bin", "denoapp", "bin",
                                "Applications/FooApp"})
            ASSERT_TRUE(QDir().mkpath(h + "/" + dir));
        // With XDG_CACHE_HOME at Documents, Documents/pip and Documents/FooApp lie just where the
        // caches of pip and FooApp would be, yet they hold the user's own files. The listing shows
        // the size of each file, so a truncated one is noticed as well as a missing one.
        const std::pair<const char*, int> files[] = {
            {"Documents/pip/lecture-recording.mp4", 50'000}, {"Documents/pip/notes.txt", 12},
            {"Documents/FooApp/project.dat", 300},           {"Documents/notes.txt", 20},
            {"Pictures/cat.jpg", 900},                       {"Downloads/old.iso", 4000},
            {".cache/junk.bin", 2000},                       {".cache/pip/wheel.whl", 700},
            {".config/FooApp/settings", 10},                 {".local/share/FooApp/state", 10},
            {".deno/bin/deno", 5000},                        {"denoapp/main.ts", 30},
            {"bin/mytool", 40},                              {"bin/othertool", 40},
            {"Applications/FooApp/fooapp", 600}};
        for (const auto& [file, bytes] : files) test::write(h + "/" + file, bytes);
        // Two cache entries that lead to the user's folders. Moving the link is fine, while moving
        // or emptying what it names is not; the second also bears an app's name, so the
        // uninstaller meets it as a leftover.
        test::link(h + "/Documents", h + "/.cache/toDocuments");
        test::link(h + "/Pictures", h + "/.cache/FooApp");
        test::write(outside + "/scratch.tmp", 10);

        const Case c = GetParam();
        // The environment as the ports below see it. A name that was not inserted reads as a null
        // value, the same as an unset variable.
        env = {{"HOME", QFile::encodeName(h)}};
        if (c.cacheHome) env.insert("XDG_CACHE_HOME", QFile::encodeName(h + c.cacheHome));
        // Looks the name up at each call and not once, and captures this, so the ports that hold
        // it must not outlive the fixture.
        auto read = [this](const char* name) { return env.value(QByteArray(name)); };
        folders.emplace(std::make_shared<platform::linux_::XdgUserFolders>(read, QStringLiteral("/nonexistent")));
        paths.emplace(std::make_shared<platform::linux_::XdgAppPaths>(read));
        user.emplace(std::make_shared<platform::fake::FakeUserIdentity>(1000));
        // Kept for TearDown(), because these variables belong to the whole process and would
        // otherwise leak into the tests that follow.
        oldTmp = qgetenv("TMPDIR");
        oldCache = qgetenv("XDG_CACHE_HOME");
        // Set in the real environment too, for code that asks the process and not the ports.
        qputenv("TMPDIR", QFile::encodeName(h + c.tempDir));
        // A case without a cache home must also remove the value the test runner may have, or a
        // cleaner could be led to a real cache.
        c.cacheHome ? qputenv("XDG_CACHE_HOME", env.value("XDG_CACHE_HOME")) : qunsetenv("XDG_CACHE_HOME");
    }

    void TearDown() override {
        // A null value means the variable was unset, while an empty one was set to nothing;
        // isNull() tells them apart, so each is restored as it was.
        oldTmp.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", oldTmp);
        oldCache.isNull() ? qunsetenv("XDG_CACHE_HOME") : qputenv("XDG_CACHE_HOME", oldCache);
    }

    // Runs `clean` and checks that only `targets` (below the home) changed, and that the user's own
    // folders are exactly as they were.
    void expectOnly(const char* cleaner, const QStringList& targets, const std::function<void()>& clean) {
        // The listing is taken right before each cleaner runs, so what an earlier cleaner moved
        // does not count against this one.
        const auto before = listing(h);
        clean();
        const auto after = listing(h);
        for (const QString& path : changes(before, after))
            EXPECT_TRUE(within(path, targets)) << cleaner << " changed " << qPrintable(path);
        // Checked apart from the targets, so a target wrongly placed inside one of these folders
        // would not excuse a loss there.
        for (const char* kept : {"/Documents", "/Pictures", "/.deno", "/bin", "/denoapp"}) {
            for (const auto& [path, facts] : before) {
                if (!within(path, {QString::fromLatin1(kept)})) continue;
                // The count comes first because at() throws for a path that is gone.
                EXPECT_TRUE(after.count(path) && after.at(path) == facts) << cleaner << ": " << qPrintable(path);
            }
        }
    }

    // Describes an installed app without writing its desktop entry; the path of that entry serves
    // as the app's key further down.
    InstalledApp app(const char* name, const QString& program, AppKind kind = AppKind::desktop) {
        InstalledApp a;
        a.name = QString::fromLatin1(name);
        a.desktopId = a.name.toLower();
        a.entryPath = h + "/.local/share/applications/" + a.desktopId + ".desktop";
        a.kind = kind;
        a.executable = program;
        a.aliases = {a.name};
        return a;
    }

    QString h, outside;
    QHash<QByteArray, QByteArray> env;
    QByteArray oldTmp, oldCache;
    // Optional because the ports can be built only in SetUp(), once the environment of the case is
    // known. They go away with the fixture, which is a new one for each case.
    std::optional<ScopedPort<platform::UserFolders>> folders;
    std::optional<ScopedPort<platform::AppPaths>> paths;
    std::optional<ScopedPort<platform::UserIdentity>> user;
};

TEST_P(HostileHomes, EveryCleanerMovesOnlyItsOwnTargets) {
    // True for the last case alone. In the others the cache home is a user folder or the home
    // itself, and the cache cleaner is expected to change nothing.
    const bool defaultCache = GetParam().cacheHome == nullptr;

    // The cache cleaner, every listed item chosen; the system's folders are stood in for outside the home.
    expectOnly("cache cleaner", defaultCache ? QStringList{"/.cache/junk.bin", "/.cache/pip", "/.cache/toDocuments",
                                                           "/.cache/FooApp"}
                                             : QStringList{},
               [&] {
                   cleanup::CacheManager manager;
                   manager.setLocations([&] {
                       // Starts from the locations of the hostile session and replaces only the
                       // system cache, the temporary folders and the usual places. The user's
                       // cache location stays as the environment gave it, which is the point of
                       // the test.
                       cleanup::CacheLocations l = cleanup::CacheLocations::session();
                       l.systemCache = outside;
                       l.tempFolders = {outside};
                       l.usualPlaces = {h + "/.cache", outside};
                       return l;
                   });
                   // Both steps are awaited: the items are complete only after the scan, and the
                   // second listing must not be taken while files are still moving.
                   test::await(manager.scan(false));
                   for (const core::CacheItem& item : manager.items())
                       EXPECT_FALSE(item.url.toLocalFile().startsWith(h + "/Documents")) << qPrintable(item.name);
                   test::await(manager.trash(manager.items()));
               });

    // The storage review of every location it may reclaim, everything selected.
    QStringList reviewed;
    // The targets are the files and not their folders, since this review moves the contents and
    // leaves Downloads and .cache/pip standing.
    expectOnly("storage review", {"/Downloads/old.iso", "/.cache/pip/wheel.whl"}, [&] {
        for (const storage::StorageLocation& location : storage::storageCatalogue()) {
            // Locations reclaimed in another way are skipped, as they do not go through the Trash.
            if (location.method.kind != storage::ReclaimMethod::Kind::trashContents) continue;
            reviewed << location.path;
            // A new reclaimer for each location, so entries() holds only what this begin() found.
            storage::StorageReclaimer reclaimer;
            test::await(reclaimer.begin(location));
            test::await(reclaimer.trash(reclaimer.entries()));
        }
    });
    // Shows that the loop did reach the pip cache where it is the usual one; otherwise the check
    // above could pass because nothing was reviewed.
    EXPECT_EQ(reviewed.contains(h + "/.cache/pip"), defaultCache);
    // With the cache home at Documents, pip's cache would resolve to this folder, so the catalogue
    // must not offer it.
    EXPECT_FALSE(reviewed.contains(h + "/Documents/pip"));

    // The uninstaller, each app with all its leftovers and "Also move" on. Only FooApp's program lies in a
    // folder of its own; deno, python3 and the scripts in ~/bin serve others or belong to a package.
    auto installed = std::make_shared<platform::fake::FakeInstalledApps>();
    installed->apps = {app("FooApp", h + "/Applications/FooApp/fooapp"), app("DenoApp", h + "/.deno/bin/deno"),
                       app("PyTool", "/usr/bin/python3"), app("MyTool", h + "/bin/mytool"),
                       app("OtherTool", h + "/bin/othertool")};
    ScopedPort<platform::InstalledApps> apps(installed);
    ScopedPort<platform::PackageOwnership> packages(std::make_shared<platform::linux_::DpkgPackageOwnership>());
    // Only the program file is a target, not the folder Applications/FooApp around it.
    QStringList fooTargets{"/.config/FooApp", "/.local/share/FooApp", "/Applications/FooApp/fooapp"};
    if (defaultCache) fooTargets << "/.cache/FooApp"; // the link, not the Pictures it names
    expectOnly("uninstaller", fooTargets, [&] {
        cleanup::UninstallerManager manager;
        // The spy is connected before loadApps(), so the signal cannot be missed however early it
        // comes.
        QSignalSpy loaded(&manager, &cleanup::UninstallerManager::appsChanged);
        manager.loadApps();
        // A failed assertion leaves only this lambda; expectOnly() still compares the listings
        // afterwards.
        ASSERT_TRUE(loaded.wait(10000));
        for (const InstalledApp& a : installed->apps) {
            const core::AppDiskUsage usage{a.name, QUrl::fromLocalFile(a.entryPath), 1};
            test::await(manager.scanLeftovers(usage));
            for (const cleanup::LeftoverItem& item : manager.leftovers())
                EXPECT_FALSE(item.id.startsWith(h + "/Documents")) << qPrintable(item.id);
            // True for FooApp alone. Each app must have either a file to move or a reason for
            // keeping it: FooApp has the first and the other four the second.
            const bool own = a.name == "FooApp";
            EXPECT_EQ(manager.appFile(a.entryPath).url.has_value(), own) << qPrintable(a.name);
            EXPECT_EQ(manager.appFile(a.entryPath).keptReason.isEmpty(), own) << qPrintable(a.name);
            // The program is asked for with every app, so for the other four it is the manager
            // that has to hold it back. Anything of theirs that moved would lie outside FooApp's
            // targets and fail the test.
            test::await(manager.remove(usage, manager.leftovers(), true));
        }
    });

    // The advice's trash, handed the home, the user folders and a link to one beside a real download.
    test::write(h + "/Downloads/big.iso", 8000);
    expectOnly("advice", {"/Downloads/big.iso"}, [&] {
        QList<QUrl> urls;
        for (const char* path : {"", "/Documents", "/Pictures", "/Downloads", "/.cache/toDocuments/..",
                                 "/Downloads/big.iso"})
            urls << QUrl::fromLocalFile(h + path);
        // In each case this repeats the home, Documents or Pictures from the list above, so a
        // refused folder also comes in twice.
        urls << QUrl::fromLocalFile(h + GetParam().tempDir);
        // Of the seven paths only big.iso may be moved.
        EXPECT_EQ(alerts::trashAdviceItems(urls).moved, 1);
    });
}

// The second case puts both variables at the home itself, and the last leaves the cache in its
// usual place, so the cleaners have real targets there. GoogleTest accepts only letters, digits
// and underscores in these names.
INSTANTIATE_TEST_SUITE_P(Environments, HostileHomes,
                         ::testing::Values(Case{"CacheAndTempInDocuments", "/Documents", "/Documents"},
                                           Case{"CacheAndTempAtHome", "", ""},
                                           Case{"CacheAndTempInPictures", "/Pictures", "/Pictures"},
                                           Case{"UsualCacheTempInDocuments", nullptr, "/Documents"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
