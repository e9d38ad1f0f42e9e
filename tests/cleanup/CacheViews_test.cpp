/*
 * Drives the cache cleaner and cache inspector models and compares the rows, texts and selections
 * they answer with. The cleaner tests put real files below the fixture's home, let the manager
 * scan them and then move the model's ceiling, age and size limits, which change what is visible.
 * The inspector tests give the model a listing function whose futures stay open until the test
 * finishes them, so the test decides in which order listings arrive. In both fixtures a model
 * tester watches the rows and ends the run when the row model breaks Qt's rules.
 */
#include "CacheFixture.h"
#include "cleanup/CacheCleanerViewModels.h"
#include "cleanup/CacheInspectorViewModels.h"
#include "core/Formatters.h"
#include "core/UserDefaults.h"

#include <QAbstractItemModelTester>
#include <QPromise>
#include <QUuid>

using namespace kestrova::test;
using kestrova::cleanup::CacheCleanerModel;
using kestrova::cleanup::CacheInspectorModel;
using kestrova::core::CacheEntry;
using kestrova::core::CacheItem;
using kestrova::core::ReclaimRank;
using kestrova::core::UserDefaults;
using kestrova::platform::ScopedPort;
using kestrova::platform::Trash;
using kestrova::platform::fake::FakeTrash;

namespace {

QStringList visibleNames(const CacheCleanerModel& m) {
    return names(m.visibleItems());
}

// Ten items of one block each: four databases (hold state), two browser files (protected) and four
// plain files that rebuild, all two days old.
class CacheCleanerTest : public CacheFixture {
protected:
    void SetUp() override {
        CacheFixture::SetUp();
        for (const char* n : {"h1.db", "h2.db", "h3.db", "h4.db", "Cookies", "History", "r1", "r2", "r3", "r4"}) {
            write(home + "/.cache/" + n, 10);
            age(home + "/.cache/" + n, 2);
        }
        // The random name gives each test its own settings file, so a ceiling stored by one test
        // can't show up in another.
        defaults.emplace(home + "/defaults-" + QUuid::createUuid().toString(QUuid::Id128) + ".json");
        model.setDefaults(&*defaults);
        model.setCache(&manager);
    }
    // Waits until the scan is done. A test that adds files has to scan by itself, because the
    // count of ten would no longer hold.
    void scan() {
        await(manager.scan(false));
        ASSERT_EQ(manager.items().size(), 10);
    }
    QString id(const char* name) const { return home + "/.cache/" + name; }

    // Declared before the model, which is handed a pointer to it: members are destroyed in reverse
    // order, so the settings outlive the model.
    std::optional<UserDefaults> defaults;
    CacheCleanerModel model;
    QAbstractItemModelTester tester{model.rows(), QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(CacheCleanerTest, StoredCeilingOutsideItsRangeActsAsOne) {
    scan();
    const QStringList atOne{"r1", "r2", "r3", "r4"};
    EXPECT_EQ(model.ceiling(), 1);
    EXPECT_EQ(visibleNames(model), atOne);
    // 7 and -1 lie outside the range. The text "3" would fit as a number but has the wrong type;
    // it is not converted and also gives 1.
    for (const QVariant& stored : {QVariant(7), QVariant(-1), QVariant(QStringLiteral("3"))}) {
        defaults->setValue("cacheRiskCeiling", stored);
        EXPECT_EQ(model.ceiling(), 1) << qPrintable(stored.toString());
        EXPECT_EQ(visibleNames(model), atOne);
    }
    // The steps show the ranks: ceiling 1 shows the four plain files, 2 adds the four databases
    // for eight rows, and 3 adds the two browser files for ten.
    model.setCeiling(2);
    EXPECT_EQ(defaults->integerValue("cacheRiskCeiling"), 2);
    EXPECT_EQ(visibleNames(model), (QStringList{"h1.db", "h2.db", "h3.db", "h4.db", "r1", "r2", "r3", "r4"}));
    model.setCeiling(3);
    EXPECT_EQ(model.visibleItems().size(), 10);
}

TEST_F(CacheCleanerTest, FourHoldingStateAndTwoProtectedOfTenSelected) {
    auto fake = std::make_shared<FakeTrash>();
    ScopedPort<Trash> trash(fake);
    scan();
    model.setCeiling(3);
    QStringList all;
    for (const CacheItem& i : manager.items()) all << i.identity();
    model.setSelection(all);

    const QString state = "A database file. Some apps store real settings or history here, not just cache.";
    EXPECT_EQ(model.confirmTitle(), "4 of these hold app data — continue?");
    EXPECT_EQ(model.confirmAction(), "Trash anyway — I know what these are");
    // Two lists with different limits. The first names three of the four databases and counts 4 -
    // 3 = 1 more. The second names five of the eight items that will move and counts 8 - 5 = 3
    // more. The two protected files are left out of the size too, so the total is eight blocks,
    // not ten.
    EXPECT_EQ(model.confirmMessage(),
              "These are not plain cache:\n\n• h1.db — " + state + "\n• h2.db — " + state + "\n• h3.db — " + state +
                  "\n• …and 1 more\n\n"
                  "Skipping 2 protected items — Kestrova will not delete browser profiles, bookmarks or saved logins.\n\n"
                  "This frees " + kestrova::core::formatBytes(8 * manager.items()[0].sizeBytes) +
                  ". Items go to the Trash, so you can recover them until you empty it:\n\n"
                  "• h1.db\n• h2.db\n• h3.db\n• h4.db\n• r1\n• …and 3 more");
    EXPECT_EQ(model.stateLine(), "4 items selected hold app state, not just cache.");
    EXPECT_EQ(model.protectedLine(), "2 protected items will be skipped — that is user data, not cache.");
    EXPECT_EQ(model.selectionLine(), "· 8 selected · " + kestrova::core::formatBytes(8 * manager.items()[0].sizeBytes));
    EXPECT_FALSE(model.canInspect());

    // The move finishes later, and the emptied selection is the sign of it. Protected items must
    // leave the selection too, although they are not moved, or the wait would time out.
    model.confirmTrash();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.selection().isEmpty(); }, 60000));
    EXPECT_EQ(fake->movedPaths().size(), 8);
    for (const QString& moved : fake->movedPaths())
        EXPECT_FALSE(moved.endsWith("/Cookies") || moved.endsWith("/History")) << qPrintable(moved);
}

TEST_F(CacheCleanerTest, OneRebuildableItemAndTheSummaryCount) {
    age(id("r1"), 10);
    scan();
    model.setMinAgeDays(5);
    EXPECT_EQ(visibleNames(model), QStringList{"r1"});
    EXPECT_EQ(model.summaryLine(), "1 items · " + kestrova::core::formatBytes(manager.items()[0].sizeBytes) + " rebuilds itself");
    EXPECT_EQ(model.selectionLine(), "");
    model.setSelected(id("r1"), true);
    EXPECT_EQ(model.confirmTitle(), "Move 1 cache item to Trash?");
    EXPECT_EQ(model.confirmAction(), "Move " + kestrova::core::formatBytes(find(manager.items(), "r1")->sizeBytes) + " to Trash");
    EXPECT_EQ(model.confirmMessage(), "This frees " + kestrova::core::formatBytes(find(manager.items(), "r1")->sizeBytes) +
                                          ". Items go to the Trash, so you can recover them until you empty it:\n\n• r1");
    EXPECT_TRUE(model.canInspect());
    model.inspectSelection();
    EXPECT_TRUE(model.inspecting());
    EXPECT_EQ(model.inspected()->name, "r1");
    // "Select what rebuilds" takes only visible rows and drops everything else.
    model.setSelected(id("r2"), true);
    // r2 was selected while the age limit still hid it. At age 0 and ceiling 1 the four plain
    // files are visible, so the selection grows from r1 and r2 to these four; the databases stay
    // hidden and are not taken.
    model.setMinAgeDays(0);
    model.selectRebuilds();
    EXPECT_EQ(model.selection(), (QSet<QString>{id("r1"), id("r2"), id("r3"), id("r4")}));
}

TEST_F(CacheCleanerTest, MinSizeBoundaryAndSelectionsItHides) {
    // One file of exactly 1 MiB and one that is 4 KiB smaller, 1044480 bytes. The limit of 1 MB
    // must keep the first, so it is inclusive and counts in units of 1048576 bytes.
    write(id("mib"), 1048576);
    write(id("less"), 1048576 - 4096);
    await(manager.scan(false));
    ASSERT_EQ(find(manager.items(), "mib")->sizeBytes, 1048576u) << "the block size here is not 4 KiB";
    model.setSelected(id("less"), true);
    model.setMinSizeMB(1);
    EXPECT_EQ(visibleNames(model), QStringList{"mib"});
    // The hidden row stays selected but counts nowhere.
    EXPECT_EQ(model.selectionLine(), "· 0 selected · " + kestrova::core::formatBytes(0));
    EXPECT_FALSE(model.canTrash());
    // 0.5 MB is 524288 bytes, below the smaller file's 1044480, so its row returns and its
    // selection counts again.
    model.setMinSizeMB(0.5);
    EXPECT_TRUE(model.isSelected(id("less")));
    EXPECT_TRUE(model.canTrash());
    // Ceiling lowered below a selected row's rank: the same.
    model.setMinSizeMB(0);
    // The database is selected while ceiling 1 hides it and counts once the ceiling is 2. The
    // other selected file is plain, so one item holds state.
    model.setSelected(id("h1.db"), true);
    model.setCeiling(2);
    EXPECT_EQ(model.selectedHoldingState().size(), 1);
    model.setCeiling(0);
    EXPECT_TRUE(model.selectedHoldingState().isEmpty());
    EXPECT_TRUE(model.isSelected(id("h1.db")));
}

TEST_F(CacheCleanerTest, RowMenuActsOnTheFirstItemInTheManagersOrder) {
    scan();
    model.setCeiling(3);
    // Neither the order given here nor the clicked row decides the target. Cookies comes first in
    // the manager's order, so a menu opened on r3 acts on a protected item.
    model.setSelection({id("r3"), id("Cookies"), id("r1")});
    const QStringList ids = model.gestureIds(id("r3"));
    EXPECT_EQ(ids.size(), 3);
    EXPECT_EQ(model.targetFor(ids), id("Cookies"));
    EXPECT_TRUE(model.isProtected(model.targetFor(ids)));
    // A row outside the selection is acted on alone.
    EXPECT_EQ(model.gestureIds(id("r2")), QStringList{id("r2")});
    model.selectForTrash(ids);
    EXPECT_EQ(model.selection().size(), 3);
    model.activate({id("r4"), id("r1")});
    EXPECT_EQ(model.inspected()->name, "r1");
    model.activate({home + "/.cache/none"});
    EXPECT_FALSE(model.inspecting());
}

// The inspector over listings the test completes by hand.
class CacheInspectorTest : public ::testing::Test {
protected:
    // Each call adds one folder and one promise, so the number passed to finish is the position of
    // the request in asked. The promise is started but has no result yet, which keeps the model
    // loading. QPromise can't be copied, hence the shared pointer.
    QFuture<QList<CacheEntry>> list(const QUrl& folder) {
        asked << folder.toLocalFile();
        promises.append(std::make_shared<QPromise<QList<CacheEntry>>>());
        promises.last()->start();
        return promises.last()->future();
    }
    // Events are processed here because a result that reaches the model through the event loop
    // would otherwise still be waiting when the test looks.
    void finish(int index, QList<CacheEntry> entries) {
        promises[index]->addResult(entries);
        promises[index]->finish();
        QCoreApplication::processEvents();
    }
    static CacheEntry entry(const QString& path, bool folder, quint64 size, qint64 children = 0) {
        CacheEntry e;
        e.url = QUrl::fromLocalFile(path);
        e.name = path.mid(path.lastIndexOf('/') + 1);
        e.isDirectory = folder;
        e.sizeBytes = size;
        e.childCount = children;
        return e;
    }
    void open(bool folder) {
        CacheItem item;
        item.url = QUrl::fromLocalFile("/c/app");
        item.name = "app";
        item.isDirectory = folder;
        item.sizeBytes = 9000;
        model.open(item, [this](const QUrl& f) { return list(f); });
    }

    QStringList asked;
    QList<std::shared_ptr<QPromise<QList<CacheEntry>>>> promises;
    CacheInspectorModel model;
    QAbstractItemModelTester tester{model.rows(), QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(CacheInspectorTest, BreadcrumbBackAndTheThreeStates) {
    open(true);
    EXPECT_EQ(model.state(), "loading");
    EXPECT_EQ(model.loadingText(), "Reading app…");
    finish(0, {entry("/c/app/sub", true, 5000, 1), entry("/c/app/none", true, 0, 0), entry("/c/app/f", false, 10)});
    EXPECT_EQ(model.state(), "listed");
    // The total adds up the listed rows, 5000 + 0 + 10, and not the 9000 of the opened item.
    EXPECT_EQ(model.footerText(), "3 items · " + kestrova::core::formatBytes(5010));
    EXPECT_EQ(model.rows()->data(model.rows()->index(0), kestrova::cleanup::CacheEntryRows::KindText), "Folder — 1 item");
    EXPECT_EQ(model.rows()->data(model.rows()->index(1), kestrova::cleanup::CacheEntryRows::KindText), "Folder — 0 items");
    EXPECT_EQ(model.rows()->data(model.rows()->index(2), kestrova::cleanup::CacheEntryRows::KindText), "File");
    EXPECT_FALSE(model.canGoBack());

    // Several rows: the first in row order decides; a folder opens.
    model.toggle("/c/app/f");
    model.toggle("/c/app/sub");
    // The gesture starts at the file, which was also toggled first, but sub is the earlier row. So
    // sub opens and becomes request 1.
    model.activate(model.gestureIds("/c/app/f"));
    EXPECT_EQ(model.crumbs(), QStringList{"sub"});
    EXPECT_TRUE(model.canGoBack());
    EXPECT_EQ(model.loadingText(), "Reading sub…");
    // The folder left still shows its count until the new rows arrive.
    EXPECT_EQ(model.footerText(), "3 items · " + kestrova::core::formatBytes(5010));
    finish(1, {entry("/c/app/sub/deep", true, 5000, 1)});
    EXPECT_EQ(model.footerText(), "1 item · " + kestrova::core::formatBytes(5000));
    model.openFolder("/c/app/sub/deep");
    finish(2, {});
    EXPECT_EQ(model.state(), "empty");
    EXPECT_EQ(model.emptyText(), "This folder is empty.");
    EXPECT_EQ(model.footerText(), "");
    EXPECT_EQ(model.crumbs(), (QStringList{"sub", "deep"}));
    // Keeps the crumbs up to index 0, which is sub, and lists that folder again as request 3.
    model.goTo(0);
    EXPECT_EQ(model.crumbs(), QStringList{"sub"});
    finish(3, {entry("/c/app/sub/deep", true, 5000, 1)});
    // The item's name returns to the top in one step and lists it once; again at the top lists nothing.
    model.goToRoot();
    model.goToRoot();
    EXPECT_EQ(asked, (QStringList{"/c/app", "/c/app/sub", "/c/app/sub/deep", "/c/app/sub", "/c/app"}));
    model.goBack();
    EXPECT_EQ(asked.size(), 5);

    CacheInspectorModel file;
    CacheItem single;
    single.url = QUrl::fromLocalFile("/c/file.bin");
    single.name = "file.bin";
    // A single file and an empty folder share the state "empty"; the text tells them apart.
    file.open(single, [](const QUrl&) { return QtFuture::makeReadyFuture(QList<CacheEntry>{}); });
    QCoreApplication::processEvents();
    EXPECT_EQ(file.state(), "empty");
    EXPECT_EQ(file.emptySymbol(), "doc");
    EXPECT_EQ(file.emptyText(), "This cache item is a single file.");
    EXPECT_FALSE(file.canGoBack());
    EXPECT_TRUE(file.crumbs().isEmpty());
}

TEST_F(CacheInspectorTest, ALateListingIsDropped) {
    open(true);
    finish(0, {entry("/c/app/slow", true, 10, 3), entry("/c/app/quick", true, 5, 1)});
    model.openFolder("/c/app/slow");
    // Going back asks for the top folder again, so request 0 was the top, 1 is slow and 2 is the
    // top once more. Finishing 2 before 1 makes the answer for slow late; accepting it would show
    // two rows instead of one.
    model.goBack();
    // The top folder's second listing arrives first, then the slow one it left.
    finish(2, {entry("/c/app/quick", true, 5, 1)});
    EXPECT_EQ(model.state(), "listed");
    finish(1, {entry("/c/app/slow/x", false, 10), entry("/c/app/slow/y", false, 10)});
    EXPECT_EQ(model.entries().size(), 1);
    EXPECT_EQ(model.entries()[0].name, "quick");
    EXPECT_FALSE(model.isLoading());
}

} // namespace
