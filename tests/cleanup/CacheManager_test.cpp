/*
 * Runs the cache manager against real files in a sandbox home. The fixture's locations are turned
 * into roots, a scan lists and grades what lies directly in them, listFolder() looks inside one
 * folder, and trash() checks and grades its items again before moving them and rescanning. Scans
 * and moves are asynchronous, so results are read after await(), which keeps the event loop
 * turning. Some tests change the process environment or the list of temporary roots, which outlive
 * the fixture, and put them back at the end.
 */
#include "CacheFixture.h"
#include "cleanup/CacheManager.h"
#include "core/Formatters.h"
#include "core/PathCanonical.h"
#include "platform/DirectoryListing.h"
#include "platform/NativePath.h"
#include "platform/Port.h"
#include "platform/fake/FakeAppPaths.h"
#include "platform/fake/FakeTrash.h"
#include "platform/linux/GioTrash.h"
#include "platform/linux/XdgUserFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTest>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace kestrova::cleanup;
using kestrova::core::CacheEntry;
using kestrova::core::CacheItem;
using kestrova::core::MacUse;
using kestrova::core::ReclaimRank;
using kestrova::core::setTemporaryRoots;
using kestrova::core::temporaryRoots;
using kestrova::core::TrashSafety;
using kestrova::platform::AppPaths;
using kestrova::platform::ScopedPort;
using kestrova::platform::UserIdentity;
using kestrova::platform::fake::FakeAppPaths;
using kestrova::platform::fake::FakeUserIdentity;

namespace {
using namespace kestrova::test;
class CacheManagerTest : public CacheFixture {};

TEST_F(CacheManagerTest, RootsAreResolvedCheckedAndDeduplicated) {
    const QString c = home + "/.cache";
    const QString tmp = home + "/sys/tmp";
    // The order is the cache home, the system cache, then the temporary folders. sys/tmp is named
    // both as tempDir and in tempFolders but appears once.
    EXPECT_EQ(rootPaths(), (QStringList{c, home + "/sys/var-cache", tmp, home + "/sys/var-tmp"}));

    link(tmp, home + "/tmp-link");
    struct Row {
        const char* what;
        QString tempDir;
        QString cacheHome;
        QStringList expected;
    };
    const QStringList rest{home + "/sys/var-cache", tmp, home + "/sys/var-tmp"};
    // When the cache home is the home itself it is dropped, and ~/.cache does not step in for it.
    const QStringList noCache{home + "/sys/var-cache", tmp, home + "/sys/var-tmp"};
    // A temporary folder that is refused costs no other root: the list stays as if it had not been
    // named. The link row is different, since it resolves to sys/tmp, which is already there.
    const Row rows[] = {
        {"TMPDIR=/tmp", tmp, c, QStringList{c} + rest},
        {"TMPDIR through a link to /tmp", home + "/tmp-link", c, QStringList{c} + rest},
        {"TMPDIR=$HOME", home, c, QStringList{c} + rest},
        {"TMPDIR above the home", QFileInfo(home).absolutePath(), c, QStringList{c} + rest},
        {"TMPDIR=/", "/", c, QStringList{c} + rest},
        {"TMPDIR a base folder", home + "/.config", c, QStringList{c} + rest},
        {"TMPDIR a system folder", "/usr", c, QStringList{c} + rest},
        {"XDG_CACHE_HOME=$HOME", tmp, home, noCache},
        {"XDG_CACHE_HOME=$HOME/", tmp, home + "/", noCache},
    };
    // The roots are worked out anew from `locations` on each call, so changing the two fields is
    // enough.
    for (const Row& r : rows) {
        locations.tempDir = r.tempDir;
        locations.cacheHome = r.cacheHome;
        EXPECT_EQ(rootPaths(), r.expected) << r.what;
    }

    // Browser caches that exist become roots of their own, native and sandboxed, in table order.
    locations.tempDir = tmp;
    // Both fields go back to their usual values, as the last row left the home in place of the
    // cache folder.
    locations.cacheHome = c;
    for (const char* dir : {".cache/chromium/Default/Cache", ".cache/mozilla/firefox/ab.default-release/cache2",
                            ".cache/mozilla/firefox/cd.other", ".var/app/org.mozilla.firefox/cache/mozilla/firefox/x/cache2",
                            "snap/firefox/common/.cache/mozilla/firefox/y/cache2"})
        ASSERT_TRUE(QDir().mkpath(home + "/" + dir));
    // The first four roots are the ones checked above. The profile cd.other has no cache2 folder
    // and so adds nothing.
    EXPECT_EQ(rootPaths().mid(4), (QStringList{c + "/chromium/Default/Cache", c + "/mozilla/firefox/ab.default-release/cache2",
                                               home + "/.var/app/org.mozilla.firefox/cache/mozilla/firefox/x/cache2",
                                               home + "/snap/firefox/common/.cache/mozilla/firefox/y/cache2"}));
}

// session() reports what the environment says, even a home named as its own cache. Refusing such a
// folder is left to roots(), which is why both are checked here.
TEST_F(CacheManagerTest, SessionLocationsFollowTheEnvironment) {
    // Read before the change so that the values can be restored. A null result means the variable
    // was unset, which differs from set but empty.
    const QByteArray oldTmp = qgetenv("TMPDIR");
    const QByteArray oldCache = qgetenv("XDG_CACHE_HOME");
    qputenv("TMPDIR", QFile::encodeName(home));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home));
    const CacheLocations s = CacheLocations::session();
    EXPECT_EQ(s.home, home);
    EXPECT_EQ(s.tempDir, home);
    EXPECT_EQ(s.cacheHome, home);
    EXPECT_EQ(s.systemCache, "/var/cache");
    EXPECT_EQ(s.tempFolders, (QStringList{"/tmp", "/var/tmp"}));
    // Neither the home nor anything in it is a root then.
    for (const QUrl& r : CacheManager::roots(s))
        EXPECT_FALSE(kestrova::core::isPathSameOrInside(r.toLocalFile(), home)) << qPrintable(r.toLocalFile());
    // Without the variable the cache home falls back to .cache in the home.
    qunsetenv("XDG_CACHE_HOME");
    EXPECT_EQ(CacheLocations::session().cacheHome, home + "/.cache");
    // An unset variable is unset again and not left empty, since later tests run in the same
    // process.
    oldTmp.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", oldTmp);
    if (!oldCache.isNull()) qputenv("XDG_CACHE_HOME", oldCache);
}

// The session's own lists, read through the real XDG reader: whatever TMPDIR or XDG_CACHE_HOME says, a
// user folder (also one renamed in user-dirs.dirs), a folder holding one, the Trash or a key folder is
// never a root, and a root the environment alone names grades its items no lower than slow to rebuild.
TEST_F(CacheManagerTest, EnvironmentCannotMakeUserOrKeyFoldersCacheRoots) {
    // Three user folders get names other than the usual ones, so a check by the familiar English
    // names alone would miss them.
    ASSERT_TRUE(writeFile(home + "/.config/user-dirs.dirs",
                          "XDG_PICTURES_DIR=\"$HOME/Bilder\"\nXDG_DOCUMENTS_DIR=\"$HOME/papers/Docs\"\n"
                          "XDG_TEMPLATES_DIR=\"$HOME/Vorlagen\"\n"));
    // The folders exist, so a refusal below cannot come from a missing path.
    for (const char* dir : {"Bilder", "papers/Docs/cache", "Vorlagen", "Downloads", "Desktop", "Music", "Videos",
                            "Public", "Pictures", ".ssh", ".gnupg", ".local/share/Trash/files", ".local/share/keyrings",
                            "scratch"})
        ASSERT_TRUE(QDir().mkpath(home + "/" + dir));
    // The real reader gets an environment that holds HOME and nothing else, which keeps the user
    // folders of the machine's own session out of the test.
    ScopedPort<kestrova::platform::UserFolders> folders(std::make_shared<kestrova::platform::linux_::XdgUserFolders>(
        [this](const char* name) -> QByteArray {
            if (qstrcmp(name, "HOME") == 0) return QFile::encodeName(home);
            return {};
        }));
    const QByteArray oldTmp = qgetenv("TMPDIR");
    const QByteArray oldCache = qgetenv("XDG_CACHE_HOME");
    // Both variables are first given harmless values and then one is overridden, so a row tests
    // one variable at a time and nothing carries over from the row before.
    auto sessionWith = [&](const char* variable, const QString& value) {
        qputenv("TMPDIR", QFile::encodeName(home + "/sys/tmp"));
        qunsetenv("XDG_CACHE_HOME");
        qputenv(variable, QFile::encodeName(value));
        CacheLocations s = CacheLocations::session();
        // The machine's own /var/cache, /tmp and /var/tmp are replaced with the fixture's folders,
        // so the scan further down stays in the sandbox.
        s.systemCache = locations.systemCache;
        s.tempFolders = locations.tempFolders;
        // These are the places that are caches without the environment's word. `scratch` is not
        // among them, and that is what gives its items the stricter grade.
        s.usualPlaces = QStringList{home + "/.cache", locations.systemCache} + locations.tempFolders;
        return s;
    };
    struct Row {
        const char* folder;
        bool accepted;
    };
    const Row rows[] = {
        {"Bilder", false},           // the pictures folder as user-dirs.dirs names it
        {"papers/Docs", false},      // the documents folder, renamed and one level down
        {"papers/Docs/cache", false}, // a folder inside a user folder
        {"papers", false},           // a folder holding one
        {"Vorlagen", false},         {"Downloads", false}, {"Desktop", false}, {"Music", false},
        {"Videos", false},           {"Public", false},
        {".ssh", false},             {".gnupg", false},    {".local/share/keyrings", false},
        {".local/share/Trash", false}, {".local/share/Trash/files", false},
        {"scratch", true}, // any other folder may be a cache, graded with care below
    };
    // The same table runs for both variables, because either one could name a user folder as a
    // root.
    for (const char* variable : {"XDG_CACHE_HOME", "TMPDIR"}) {
        for (const Row& r : rows) {
            const QString folder = home + "/" + r.folder;
            // Looks for the exact folder among the roots. Other roots may be present and do not
            // matter here.
            EXPECT_EQ(CacheManager::roots(sessionWith(variable, folder)).contains(QUrl::fromLocalFile(folder)),
                      r.accepted)
                << variable << "=" << r.folder;
        }
    }

    // An old file in the environment's root grades slow to rebuild; the same file in ~/.cache rebuilds.
    write(home + "/scratch/thesis.pdf", 4096);
    write(home + "/.cache/thesis.pdf", 4096);
    // Both files get the same age, name and size, so the root they lie in is the difference left
    // to explain the grades.
    age(home + "/scratch/thesis.pdf", 30);
    age(home + "/.cache/thesis.pdf", 30);
    const CacheLocations s = sessionWith("TMPDIR", home + "/scratch");
    // The locations are captured by value, so later scans and listings keep these roots whatever
    // happens to the environment.
    manager.setLocations([s] { return s; });
    await(manager.scan(false));
    const auto* inScratch = find(manager.items(), "thesis.pdf");
    ASSERT_TRUE(inScratch);
    // Two items share the name and find() returns the first match, so the loop is needed to check
    // both.
    for (const CacheItem& i : manager.items()) {
        if (i.name != "thesis.pdf") continue;
        const bool scratch = i.url.toLocalFile().contains("/scratch/");
        EXPECT_EQ(i.verdict.rank, scratch ? ReclaimRank::rebuildsSlowly : ReclaimRank::rebuilds)
            << qPrintable(i.url.toLocalFile());
    }
    // The inspector keeps the floor inside such a root.
    ASSERT_TRUE(QDir().mkpath(home + "/scratch/sub"));
    write(home + "/scratch/sub/old.bin", 4096);
    // Set after the file is written, since writing would make it new again.
    age(home + "/scratch/sub/old.bin", 30);
    const QList<CacheEntry> listed = await(manager.listFolder(QUrl::fromLocalFile(home + "/scratch/sub")));
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0].verdict.rank, ReclaimRank::rebuildsSlowly);

    oldTmp.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", oldTmp);
    oldCache.isNull() ? qunsetenv("XDG_CACHE_HOME") : qputenv("XDG_CACHE_HOME", oldCache);
}

// One scan over the fixture with the real du: progress, hidden entries, the stable sort, ages, totals
// and what a scan reports.
TEST_F(CacheManagerTest, ScanListsTopLevelEntriesLargestFirst) {
    // Six entries go in, of which one is hidden. The two equal files are created in reverse order
    // to show that the order among equals comes from the names and not from creation.
    const QString c = home + "/.cache";
    write(c + "/big/data", 200'000);
    write(c + "/big/.inner", 10);
    write(c + "/.hidden", 50'000);
    write(c + "/equal-b", 8192);
    write(c + "/equal-a", 8192);
    write(home + "/sys/var-tmp/equal-c", 8192);
    write(c + "/empty", 0);
    // The folder is aged after its contents are written, because creating an entry in it would
    // renew its modification time.
    age(c + "/big", 10);
    age(c + "/equal-a", 3);

    // Each record holds whether the progress is determinate, then the done and total counts, read
    // from the manager at the moment of the signal.
    QList<std::pair<bool, std::pair<int, int>>> progress;
    QObject::connect(&manager, &CacheManager::scanProgressChanged, [&] {
        const auto p = manager.scanProgress();
        progress.append({p.isDeterminate(), {p.done(), p.total()}});
    });
    int completed = 0;
    manager.onScanCompleted = [&] { ++completed; };

    QFuture<void> running = manager.scan(true);
    // The flag is already set when scan() returns, before the event loop has run.
    EXPECT_TRUE(manager.isScanning());
    // A second request while one runs changes nothing and returns at once.
    EXPECT_TRUE(manager.scan(true).isFinished());
    // Only the first future stands for the real work. The one from the refused second request was
    // finished from the start.
    await(running);
    EXPECT_FALSE(manager.isScanning());
    EXPECT_EQ(completed, 1);

    // It starts without a total, counts from 0 to 4 and goes back to the resting state. The total
    // matches the four roots, not the five items found.
    EXPECT_EQ(progress, (QList<std::pair<bool, std::pair<int, int>>>{{false, {0, 0}}, {true, {0, 4}}, {true, {1, 4}},
                                                                    {true, {2, 4}}, {true, {3, 4}}, {true, {4, 4}},
                                                                    {false, {0, 0}}}));
    // Hidden entries are not items; equal sizes keep the order found (roots in order, names in order).
    EXPECT_EQ(names(manager.items()), (QStringList{"big", "equal-a", "equal-b", "equal-c", "empty"}));
    const CacheItem& big = manager.items()[0];
    EXPECT_TRUE(big.isDirectory);
    // A lower bound, because the size on disk depends on the file system's blocks.
    EXPECT_GE(big.sizeBytes, 200'000u);
    EXPECT_EQ(big.owner, "~/.cache");
    EXPECT_EQ(big.identity(), c + "/big");
    // du has just read the folder: its age is its modification time, and it reports no access date.
    EXPECT_FALSE(big.lastAccessDate.has_value());
    ASSERT_TRUE(big.modificationDate.has_value());
    // The difference is taken in days, and 0.01 of a day leaves about 14 minutes for a slow run.
    EXPECT_NEAR(big.modificationDate->secsTo(QDateTime::currentDateTimeUtc()) / 86400.0, 10.0, 0.01);
    // A plain file keeps its access date, unlike the folder above.
    ASSERT_TRUE(find(manager.items(), "equal-a")->lastAccessDate.has_value());
    EXPECT_EQ(find(manager.items(), "equal-c")->owner, "~/sys/var-tmp");
    EXPECT_EQ(manager.items().back().sizeBytes, 0u);

    const auto result = manager.lastResult();
    EXPECT_EQ(result.label(), "Cache scan complete");
    EXPECT_EQ(result.tier(), kestrova::ui::ActionTier::resolve);
    EXPECT_EQ(result.value().target(), 5.0);
    EXPECT_EQ(result.value().unit(), "items");
    EXPECT_EQ(result.detailText(), kestrova::core::formatBytes(manager.totalBytes()) + " reclaimable");

    // A scan nobody asked for publishes the items but no outcome.
    const QString firstId = result.idText();
    // The cache root is emptied and made again, so the next scan has to drop the old items and not
    // add to them.
    QDir(c).removeRecursively();
    QDir().mkpath(c);
    write(c + "/only", 100);
    await(manager.scan(false));
    EXPECT_EQ(names(manager.items()), (QStringList{"equal-c", "only"}));
    // An unchanged id shows that no new outcome was published. The completion callback also stays
    // at one call.
    EXPECT_EQ(manager.lastResult().idText(), firstId);
    EXPECT_EQ(completed, 1);
    QFile::remove(home + "/sys/var-tmp/equal-c");
    // One item is left by now, which calls for the singular unit.
    await(manager.scan(true));
    EXPECT_EQ(manager.lastResult().value().unit(), "item");
}

TEST_F(CacheManagerTest, NestedBrowserCachesCountOnceButStayListed) {
    const QString c = home + "/.cache";
    // This path makes chromium/Default/Cache a root of its own inside ~/.cache. The same bytes are
    // then found twice, as part of `chromium` and as `Cache_Data`.
    write(c + "/chromium/Default/Cache/Cache_Data/f", 100'000);
    write(c + "/other", 20'000);
    await(manager.scan(false));
    const CacheItem* outer = find(manager.items(), "chromium");
    const CacheItem* inner = find(manager.items(), "Cache_Data");
    ASSERT_TRUE(outer && inner);
    EXPECT_EQ(inner->owner, "~/.cache/chromium/Default/Cache");
    // `Cache_Data` is missing from the sum because `chromium` already contains it. Adding all
    // three items would count its bytes twice.
    EXPECT_EQ(manager.totalBytes(), outer->sizeBytes + find(manager.items(), "other")->sizeBytes);
    EXPECT_EQ(CacheManager::bytesCountedOnce({}), 0u);
    // The rule looks at the list it is given: without the outer folder the inner one counts in
    // full.
    EXPECT_EQ(CacheManager::bytesCountedOnce({*inner}), inner->sizeBytes);
}

// Sockets, pipes and broken links in a temporary root are items, and hold state whatever their age.
TEST_F(CacheManagerTest, TemporaryRootKeepsSocketsPipesAndBrokenLinks) {
    const QString tmp = home + "/sys/tmp";
    // This list belongs to the process and not to the manager, so it is saved here and put back at
    // the end of the test.
    const QStringList saved = temporaryRoots();
    // Adds the sandbox's folder to the temporary roots in lower case with a closing slash.
    setTemporaryRoots(saved + QStringList{tmp.toLower() + "/"});

    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketPath = QFile::encodeName(tmp + "/tmux-1000/default");
    // A Unix socket address holds its path in a short fixed array. The path must be shorter than
    // that to leave room for the closing zero.
    ASSERT_LT(socketPath.size(), qsizetype(sizeof address.sun_path));
    QDir().mkpath(tmp + "/tmux-1000");
    // Copies at most one byte less than the array holds. The structure was zeroed, so the path
    // stays terminated.
    std::strncpy(address.sun_path, socketPath.constData(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::rename(socketPath.constData(), QFile::encodeName(tmp + "/sock").constData());
    // bind() creates the socket file and fails if the path exists. It works a second time because
    // the first file was renamed to `sock`, and this one now lies inside tmux-1000.
    ASSERT_EQ(::bind(::socket(AF_UNIX, SOCK_STREAM, 0), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(tmp + "/fifo").constData(), 0600), 0);
    link(tmp + "/nowhere", tmp + "/dangling");
    write(tmp + "/old.log", 10);
    // Set last, after the folder has its socket. The times are set on the dangling link itself, as
    // there is no target to follow.
    for (const char* n : {"tmux-1000", "sock", "fifo", "dangling", "old.log"}) age(tmp + "/" + n, 3);

    await(manager.scan(false));
    const QString stateReason = "A live socket or link in the temp folder. A running app is almost certainly using it.";
    // The folder tmux-1000 gets the same grade and reason as a bare socket.
    for (const char* n : {"sock", "fifo", "dangling", "tmux-1000"}) {
        const CacheItem* i = find(manager.items(), n);
        ASSERT_TRUE(i) << n;
        EXPECT_EQ(i->verdict.rank, ReclaimRank::holdsState) << n;
        EXPECT_EQ(i->verdict.reason, stateReason) << n;
        EXPECT_EQ(i->isDirectory, QByteArray(n) == "tmux-1000") << n;
    }
    // A plain file of the same age in the same folder gets a lower grade, so age and place alone
    // do not make an item hold state.
    EXPECT_EQ(find(manager.items(), "old.log")->verdict.rank, ReclaimRank::rebuildsSlowly);
    setTemporaryRoots(saved);
    ::close(fd);
}

TEST_F(CacheManagerTest, UsesRaiseTheGradeOnlyAboveTheItemsOwn) {
    const QString c = home + "/.cache";
    write(c + "/DerivedData/x", 10);
    write(c + "/wallet.db", 10);
    write(c + "/Cookies", 10);
    for (const char* n : {"DerivedData", "wallet.db", "Cookies"}) age(c + "/" + n, 2);
    // Must be set before the scan, which is when the items are graded.
    manager.uses = {MacUse::code, MacUse::trading};
    await(manager.scan(false));
    const CacheItem* derived = find(manager.items(), "DerivedData");
    // The use of code raises the build cache to slow to rebuild.
    EXPECT_EQ(derived->verdict.rank, ReclaimRank::rebuildsSlowly);
    EXPECT_TRUE(derived->verdict.reason.startsWith("A build cache."));
    // Equal ranks: the database verdict stands over the wallet floor.
    EXPECT_TRUE(find(manager.items(), "wallet.db")->verdict.reason.startsWith("A database file."));
    // Neither use lowers a grade: the cookies stay protected.
    EXPECT_EQ(find(manager.items(), "Cookies")->verdict.rank, ReclaimRank::protected_);
}

// The guard, as a table over real paths in the sandbox.
TEST_F(CacheManagerTest, TrashGuardAllowsOnlyDirectChildrenOfARoot) {
    const QString c = home + "/.cache";
    write(c + "/child/grandchild", 10);
    // The links all lie directly in the cache folder, so their place alone would pass. They differ
    // in what they point at.
    link(home + "/.config", c + "/toConfig");
    link("/", c + "/toRoot");
    link(home, c + "/toHome");
    link(home + "/sys/tmp", c + "/toTmpRoot");
    link(home + "/Documents", c + "/toDocuments");
    link(c, home + "/Documents/cacheLink");
    // Worked out once and used for the whole table, together with one snapshot of the safety
    // rules.
    const QStringList roots = rootPaths();
    const TrashSafety safety = TrashSafety::current(home);
    struct Row {
        QString path;
        ReclaimRank rank;
        // The path to move, cleaned and with its folder resolved, or nothing when the guard
        // refuses.
        std::optional<QString> moved;
    };
    // An item that holds state may still be moved, a protected one may not. A closing slash is
    // dropped, while a path ending in `..` is refused. For Documents/cacheLink/child the folder
    // part resolves to .cache and the name is kept, which gives .cache/child.
    const Row rows[] = {
        {c + "/child", ReclaimRank::holdsState, c + "/child"},
        {c + "/child/", ReclaimRank::rebuilds, c + "/child"},
        {c + "/child", ReclaimRank::protected_, std::nullopt},
        {c, ReclaimRank::rebuilds, std::nullopt},
        {c + "/child/grandchild", ReclaimRank::rebuilds, std::nullopt},
        {c + "/child/..", ReclaimRank::rebuilds, std::nullopt},
        {c + "/toConfig", ReclaimRank::rebuilds, std::nullopt},
        {c + "/toRoot", ReclaimRank::rebuilds, std::nullopt},
        {c + "/toHome", ReclaimRank::rebuilds, std::nullopt},
        {c + "/toTmpRoot", ReclaimRank::rebuilds, std::nullopt},
        // A link into a user folder stays, like the folder it names.
        {c + "/toDocuments", ReclaimRank::rebuilds, std::nullopt},
        // Reached through a link from elsewhere: the folder it lies in is judged resolved.
        {home + "/Documents/cacheLink/child", ReclaimRank::rebuilds, c + "/child"},
        {home + "/Documents", ReclaimRank::rebuilds, std::nullopt},
        {"", ReclaimRank::rebuilds, std::nullopt},
    };
    for (const Row& r : rows)
        EXPECT_EQ(CacheManager::trashPath(QUrl::fromLocalFile(r.path), roots, r.rank, safety), r.moved)
            << qPrintable(r.path);

    // The superuser moves nothing.
    ScopedPort<UserIdentity> superuser(std::make_shared<FakeUserIdentity>(0));
    // The rules are read again because the snapshot above was taken for an ordinary user. The path
    // is one that passed in the table.
    EXPECT_FALSE(CacheManager::canTrash(QUrl::fromLocalFile(c + "/child"), roots, ReclaimRank::rebuilds,
                                        TrashSafety::current(home)));
}

// A pass with two refusals and one failure, moved for real into the sandbox's trash.
TEST_F(CacheManagerTest, TrashReportsRefusalsThenFailuresAfterItsRescan) {
    const QString c = home + "/.cache";
    write(c + "/old.bin", 40'000);
    write(c + "/Cookies", 10);
    write(c + "/gone.bin", 10);
    write(c + "/box/inner", 10);
    // Aged after all writes, since adding box/inner renews the time of `box`.
    for (const char* n : {"old.bin", "Cookies", "gone.bin", "box"}) age(c + "/" + n, 2);
    await(manager.scan(false));
    // The items are copied out of the list, because the rescan inside trash() replaces what find()
    // points into.
    QList<CacheItem> chosen{*find(manager.items(), "old.bin"), *find(manager.items(), "Cookies"),
                            *find(manager.items(), "gone.bin")};
    // A made-up item for something one level too deep, which a scan does not list but a caller
    // could still pass in.
    CacheItem inner = *find(manager.items(), "box");
    inner.url = QUrl::fromLocalFile(c + "/box/inner");
    inner.name = "inner";
    // The stored grade is not trusted: the item is graded again before it moves.
    chosen[1].verdict.rank = ReclaimRank::rebuilds;
    // The order is now old.bin, Cookies, inner, gone.bin. The refusal line below names its two
    // items in that order.
    chosen.insert(2, inner);
    // Removed after the scan, so the guard lets it through and the move itself fails. That makes
    // it a failure with a system message and not a refusal.
    QFile::remove(c + "/gone.bin");

    QList<std::pair<quint64, qint64>> reclaimed;
    manager.onReclaimed = [&](quint64 bytes, qint64 count) { reclaimed.append({bytes, count}); };
    await(manager.trash(chosen));
    ASSERT_EQ(reclaimed.size(), 1);
    // One move succeeded, so the bytes are those of old.bin alone. Refused and failed items add
    // nothing.
    EXPECT_EQ(reclaimed[0], (std::pair<quint64, qint64>{chosen[0].sizeBytes, 1}));
    EXPECT_EQ(manager.lastError(), QString("Refused (outside cache folders): Cookies, inner\n"
                                           "gone.bin: No such file or directory"));
    EXPECT_EQ(manager.lastResult().label(), "Cache trashed");
    EXPECT_EQ(manager.lastResult().detailText(), "1 item moved to the Trash");
    EXPECT_EQ(names(manager.items()), (QStringList{"box", "Cookies"}));
    EXPECT_FALSE(QFileInfo::exists(c + "/old.bin"));
    // The pattern allows for a name that the trash has changed to avoid a clash with an earlier
    // file.
    EXPECT_FALSE(QDir(kestrova::test::trashSandboxHome() + "/.local/share/Trash/files")
                     .entryList(QStringList{"old*.bin"})
                     .isEmpty());

    // Everything refused: told with 0 and 0, no new outcome, the refusal line alone.
    const QString previous = manager.lastResult().idText();
    await(manager.trash({*find(manager.items(), "Cookies")}));
    // The callback runs even when nothing moved, so a listener hears of the end of each pass.
    EXPECT_EQ(reclaimed.last(), (std::pair<quint64, qint64>{0, 0}));
    EXPECT_EQ(manager.lastResult().idText(), previous);
    EXPECT_EQ(manager.lastError(), QString("Refused (outside cache folders): Cookies"));

    // As root the report says why, not that the item lies outside the cache folders.
    {
        // The user changes for this block alone. The pass after it needs the ordinary user back to
        // succeed.
        ScopedPort<UserIdentity> superuser(std::make_shared<FakeUserIdentity>(0));
        await(manager.trash({*find(manager.items(), "box")}));
        EXPECT_EQ(manager.lastError(), QString("Nothing is moved while Kestrova runs as root: box"));
        EXPECT_NE(find(manager.items(), "box"), nullptr);
    }

    // A pass where every move succeeds clears the earlier report.
    await(manager.trash({*find(manager.items(), "box")}));
    // No report is nullopt, not an empty text.
    EXPECT_EQ(manager.lastError(), std::nullopt);
    EXPECT_EQ(manager.lastResult().detailText(), "1 item moved to the Trash");
}

// A trash that arrives during a scan waits for it, rescans after its moves and keeps its report.
TEST_F(CacheManagerTest, TrashDuringAScanKeepsItsReport) {
    const QString c = home + "/.cache";
    // The many folders give the scan some work, so that it is still running when the trash request
    // arrives.
    for (int i = 0; i < 40; ++i) write(c + QString("/dir%1/f").arg(i), 5000);
    write(c + "/keep.db", 10);
    write(c + "/move.bin", 10);
    age(c + "/move.bin", 2);
    await(manager.scan(false));
    // A copy, as the scan started below replaces the list.
    const CacheItem move = *find(manager.items(), "move.bin");
    // A grandchild of the root, which the guard refuses. It is there to produce a report that the
    // rescan could wipe out.
    CacheItem refused = move;
    refused.url = QUrl::fromLocalFile(c + "/dir1/f");
    refused.name = "f";

    QFuture<void> scan = manager.scan(true);
    ASSERT_TRUE(manager.isScanning());
    // Asked for while the scan runs. Unlike a second scan, it is not dropped but waits its turn.
    QFuture<void> trash = manager.trash({move, refused});
    await(trash);
    // Only the trash was awaited, so a finished scan here shows that the trash did not overtake
    // it.
    EXPECT_TRUE(scan.isFinished());
    // The refusal is still there after the rescan, so that scan has not cleared the error.
    EXPECT_EQ(manager.lastError(), QString("Refused (outside cache folders): f"));
    EXPECT_EQ(find(manager.items(), "move.bin"), nullptr);
    EXPECT_NE(find(manager.items(), "keep.db"), nullptr);
}

TEST_F(CacheManagerTest, ListFolderIncludesHiddenEntriesAndCountsChildren) {
    const QString c = home + "/.cache";
    // The folder .state holds one plain and one hidden file, and is hidden itself.
    write(c + "/app/.state/a", 100);
    write(c + "/app/.state/.b", 100);
    write(c + "/app/blob", 30'000);
    write(c + "/app/same-1", 4096);
    // Written after same-1 but expected before it, as equal sizes follow the order of names.
    write(c + "/app/same-0", 4096);
    QDir().mkpath(c + "/app/empty");
    const QList<CacheEntry> entries = await(manager.listFolder(QUrl::fromLocalFile(c + "/app")));
    QStringList n;
    for (const CacheEntry& e : entries) n << e.name;
    // An empty folder and the two small files take one block each: listing order among equals.
    EXPECT_EQ(n, (QStringList{"blob", ".state", "empty", "same-0", "same-1"}));
    // Both files in .state count, the hidden one too. A plain file and an empty folder both report
    // 0.
    EXPECT_EQ(entries[1].childCount, 2);
    EXPECT_TRUE(entries[1].isDirectory);
    EXPECT_EQ(entries[0].childCount, 0);
    EXPECT_EQ(entries[2].childCount, 0);
    EXPECT_TRUE(entries[2].isDirectory);
    EXPECT_TRUE(entries[0].modificationDate.has_value());
    // A file and a missing path give an empty list, not an error.
    for (const QString& nothing : {c + "/app/blob", c + "/missing"})
        EXPECT_TRUE(await(manager.listFolder(QUrl::fromLocalFile(nothing))).isEmpty()) << qPrintable(nothing);
}

// Thousands of random item paths against the guard, moved for real when approved: whatever it approves
// is, by an independent realpath, a direct child of a root, and nothing outside the roots changes.
TEST_F(CacheManagerTest, RandomPathsNeverEscape) {
    const quint32 seed = QRandomGenerator::global()->generate();
    // Printed so that a failing run can be repeated by putting this number in place of the random
    // seed.
    std::printf("cache guard property seed: %u\n", seed);
    QRandomGenerator random(seed);
    const QString c = home + "/.cache";
    for (const char* f : {"sub/a", "sub/deep/b", "x", "Documents-copy"}) write(c + "/" + f, 10);
    write(home + "/Documents/x", 1);
    link(home + "/.config", c + "/toConfig");
    link(home, c + "/toHome");
    link("/", c + "/toRoot");
    link(home + "/sys/tmp", c + "/toTmp");
    // Two links that point at each other never resolve, which tests the guard on paths where
    // realpath fails.
    link(c + "/loopA", c + "/loopB");
    link(c + "/loopB", c + "/loopA");
    write(home + "/sys/tmp/t", 1);
    // The empty part makes a double slash, and the dots climb or stay in place. The last name is
    // not ASCII and matches none of the files made here.
    const QStringList parts{"..", ".", "", "sub", "deep", "a", "b", "x", "toConfig", "toHome", "toRoot", "toTmp",
                            "loopA", ".cache", "Documents", "sys", "tmp", QFile::decodeName("caf\xc3\xa9")};
    const QStringList roots = rootPaths();
    const TrashSafety safety = TrashSafety::current(home);
    kestrova::platform::linux_::GioTrash bin;
    char resolved[PATH_MAX];
    int approved = 0;
    for (int i = 0; i < 3000; ++i) {
        // About one path in three starts at the home, outside the roots, and the rest start in the
        // cache folder.
        QString path = random.bounded(3) == 0 ? home : c;
        const int depth = 1 + random.bounded(4);
        for (int d = 0; d < depth; ++d) path += "/" + parts[random.bounded(parts.size())];
        if (random.bounded(5) == 0) path += "/";
        // The mildest grade is passed, so a refusal comes from the path and not from the rank.
        const auto moved = CacheManager::trashPath(QUrl::fromLocalFile(path), roots, ReclaimRank::rebuilds, safety);
        // A refusal proves nothing about escaping, so only approved paths go through the checks
        // below.
        if (!moved) continue;
        ++approved;
        const QByteArray bytes = QFile::encodeName(*moved);
        const qsizetype slash = bytes.lastIndexOf('/');
        // Only the folder part is resolved. The last name may be a link, and moving it moves the
        // link and not its target.
        ASSERT_TRUE(::realpath(bytes.left(slash).constData(), resolved) != nullptr) << bytes.constData();
        EXPECT_TRUE(roots.contains(QFile::decodeName(resolved))) << "seed " << seed << ": " << qPrintable(path);
        const QByteArray name = bytes.mid(slash + 1);
        EXPECT_FALSE(name.isEmpty() || name == "." || name == "..") << qPrintable(path);
        // Fails for a name that does not exist or a link that leads nowhere, and then there is no
        // target to compare.
        if (::realpath(bytes.constData(), resolved) != nullptr) {
            const QString target = QFile::decodeName(resolved);
            // The home must not lie in the target, which rules out the home itself and the folders
            // above it, such as `/`.
            EXPECT_FALSE(kestrova::core::isPathSameOrInside(home, target)) << qPrintable(path);
            EXPECT_FALSE(roots.contains(target)) << qPrintable(path);
        }
        struct stat st {};
        // lstat() does not follow links, so a broken link is moved too. The moves are real and the
        // tree shrinks as the loop goes on, so later paths may name things already gone.
        if (::lstat(bytes.constData(), &st) == 0) bin.moveToTrash(*moved);
    }
    // Without one approval the loop would have checked nothing and still passed.
    EXPECT_GT(approved, 0);
    EXPECT_TRUE(QFileInfo::exists(home + "/Documents/x"));
    // These folders were reachable through the links or the dots, and each must still be a folder.
    for (const char* kept : {".config", ".local/share", ".cache", "sys/tmp", "Documents"})
        EXPECT_TRUE(QFileInfo(home + "/" + kept).isDir()) << kept;
}

} // namespace

// A name that is not UTF-8, as a file and as a folder: the scan and the folder listing give its real
// size, and the trash moves it into the freedesktop Trash through GIO under its own bytes.
TEST_F(CacheManagerTest, ANameThatIsNotUtf8IsSizedListedAndMoved) {
    // The bytes FF and FE occur nowhere in valid UTF-8, so an ordinary conversion to text and back
    // would lose them.
    const QByteArray badName("bad-\xff\xfe.cache");
    // The name as the manager shows it. Items are looked up by this text, while the file system
    // calls below use the raw bytes.
    const QString shown = kestrova::platform::displayPath(kestrova::platform::pathFromNative(badName));
    const QByteArray cacheBytes = QFile::encodeName(home + "/.cache");
    const QByteArray trashBytes = QFile::encodeName(kestrova::test::trashSandboxHome() + "/.local/share/Trash");
    // Both rounds use the same name, so the folder can be made only if the first round really
    // moved the file away.
    for (const bool asFolder : {false, true}) {
        SCOPED_TRACE(asFolder ? "folder" : "file");
        const QByteArray item = cacheBytes + '/' + badName;
        const QByteArray file = asFolder ? item + "/blob" : item;
        if (asFolder) {
            ASSERT_EQ(::mkdir(item.constData(), 0700), 0);
        }
        // System calls take the bytes as they are. O_EXCL makes the call fail if something of that
        // name is left over.
        const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        const QByteArray body(90'000, 'x');
        ASSERT_EQ(::write(fd, body.constData(), body.size()), body.size());
        ::close(fd);
        const timespec t{::time(nullptr) - 2 * 86400, 0};
        const timespec times[2] = {t, t};
        // Ages the item itself, which in the second round is the folder, after its file has been
        // created.
        ASSERT_EQ(::utimensat(AT_FDCWD, item.constData(), times, AT_SYMLINK_NOFOLLOW), 0);

        await(manager.scan(false));
        const CacheItem* found = find(manager.items(), shown);
        ASSERT_NE(found, nullptr);
        EXPECT_GE(found->sizeBytes, 90'000u);
        EXPECT_EQ(found->isDirectory, asFolder);
        const QList<CacheEntry> listed = await(manager.listFolder(QUrl::fromLocalFile(home + "/.cache")));
        // The bad name is the one thing in the cache folder, so nothing else can stand in for it.
        ASSERT_EQ(listed.size(), 1);
        EXPECT_EQ(listed[0].name, shown);
        // The scan and the listing must agree on the size, and neither may report 0 for a name it
        // cannot read as text.
        EXPECT_EQ(listed[0].sizeBytes, found->sizeBytes);
        EXPECT_EQ(listed[0].childCount, asFolder ? 1 : 0);

        await(manager.trash({*found}));
        EXPECT_EQ(manager.lastError(), std::nullopt);
        EXPECT_EQ(manager.lastResult().detailText(), "1 item moved to the Trash");
        struct stat st {};
        // Asks for the exact bytes again: the entry must be gone from the cache folder, not just
        // from the manager's list.
        EXPECT_NE(::lstat(item.constData(), &st), 0);
        EXPECT_TRUE(manager.items().isEmpty());
        // GIO keeps the name's bytes in the Trash and percent-encodes them in the info file.
        bool inTrash = false;
        // Lists hidden entries too and goes through the native path of each, so the comparison is
        // made on bytes and not on displayed names.
        const auto files = kestrova::platform::listDirectory(QFile::decodeName(trashBytes + "/files"), true);
        ASSERT_TRUE(files.has_value());
        for (const auto& e : *files)
            inTrash = inTrash || kestrova::platform::nativePath(e.path).startsWith(trashBytes + "/files/" + badName);
        EXPECT_TRUE(inTrash);
        bool infoNamesIt = false;
        const auto infos = kestrova::platform::listDirectory(QFile::decodeName(trashBytes + "/info"), true);
        ASSERT_TRUE(infos.has_value());
        for (const auto& e : *infos) {
            // The info file is named after the item, so it is opened by its bytes too.
            QFile info;
            // The file is opened by its bytes and the descriptor handed to QFile, which closes it
            // when it goes out of scope.
            const int fd = ::open(kestrova::platform::nativePath(e.path).constData(), O_RDONLY);
            if (fd >= 0 && info.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
                infoNamesIt = infoNamesIt || info.readAll().contains("/bad-%FF%FE.cache");
        }
        EXPECT_TRUE(infoNamesIt);
    }
}
