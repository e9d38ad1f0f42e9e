// The Storage section's figures and actions over a ledger with stored snapshots and the real reviewer.
#include "TrashSandbox.h"
#include "TestEnv.h"
#include "core/Formatters.h"
#include "platform/Port.h"
#include "platform/fake/FakeAppPaths.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeTrash.h"
#include "storage/StorageReclaimSheetModel.h"
#include "storage/StorageViewModel.h"
#include "core/Navigation.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <gtest/gtest.h>

using namespace kestrova::storage;
using kestrova::core::ReclaimRank;
using kestrova::core::formatBytes;
using namespace kestrova::platform;
using namespace kestrova::platform::fake;

namespace {

// An unsigned 64-bit constant, so products such as 1000 * GiB stay in range; subtracting past zero
// would wrap, which is why the signed deltas further down are cast first.
constexpr std::uint64_t GiB = 1073741824;

// The label is the last path component, so "/h/l19" is shown as "l19" and its row offers "Reveal
// l19 in the file manager".
StorageLocation loc(const QString& path, ReclaimMethod method = ReclaimMethod::review(),
                    ReclaimRank rank = ReclaimRank::rebuilds) {
    return {path, QFileInfo(path).fileName(), StorageCategory::packages, rank, "Why " + path, method};
}

// Freezes time for each test: snapshots are dated against the fake clock. clock_ is declared
// before scopedClock_ because members initialise in that order, and the constructor installs the
// clock that clock_ already holds.
class StorageViewModelTest : public ::testing::Test {
protected:
    StorageViewModelTest() : scopedClock_(clock_) {}
    // Builds a snapshot daysAgo days before the fake now; fractions work, so 0.01 is 864 seconds.
    // An `important` of 0 stands for "same as available", so this helper can't express an
    // important figure that is really zero.
    StorageSnapshot snap(double daysAgo, std::uint64_t available, QMap<QString, std::uint64_t> sizes = {},
                         std::uint64_t total = 1000 * GiB, std::uint64_t important = 0, std::int64_t local = 0) {
        return {clock_->now().addSecs(qint64(-daysAgo * 86400)),
                {total, available, important ? important : available, local, {}},
                sizes};
    }
    std::shared_ptr<FakeClock> clock_ = std::make_shared<FakeClock>();
    ScopedPort<Clock> scopedClock_;
};

// Reads one field from every row as text, in row order. Booleans come out as "true" or "false",
// which is how the copied marks are compared.
QStringList column(kestrova::ui::KeyedListModel* rows, const char* field) {
    QStringList out;
    for (int i = 0; i < rows->count(); ++i) out << rows->get(i).toMap().value(field).toString();
    return out;
}

} // namespace

TEST_F(StorageViewModelTest, TilesFollowTheNewestSnapshot) {
    struct Case {
        std::optional<VolumeSpace> volume; // none: no snapshot
        QString percent, tint, free, purgeable;
    };
    const std::uint64_t T = 100 * GiB;
    // The tint turns yellow at exactly 60% used and red at exactly 85%. With 10 GiB available and
    // 30 GiB important, free is the larger 30, used is 70% and the 20 between them is purgeable.
    // An available figure above the total is capped: 2 * T reads as T free and 0.0% used. A zero
    // total gives 0.0% rather than a division by zero.
    const Case cases[] = {
        {std::nullopt, "0.0%", "orange", formatBytes(0), formatBytes(0)},
        {VolumeSpace{T, 41 * GiB, 41 * GiB, 0, {}}, "59.0%", "orange", formatBytes(41 * GiB), formatBytes(0)},
        {VolumeSpace{T, 40 * GiB, 40 * GiB, 0, {}}, "60.0%", "yellow", formatBytes(40 * GiB), formatBytes(0)},
        {VolumeSpace{T, 15 * GiB, 15 * GiB, 0, {}}, "85.0%", "red", formatBytes(15 * GiB), formatBytes(0)},
        {VolumeSpace{T, 2 * T, 2 * T, 0, {}}, "0.0%", "orange", formatBytes(T), formatBytes(0)},
        {VolumeSpace{T, 10 * GiB, 30 * GiB, 0, {}}, "70.0%", "yellow", formatBytes(30 * GiB), formatBytes(20 * GiB)},
        {VolumeSpace{0, 0, 0, 0, {}}, "0.0%", "orange", formatBytes(0), formatBytes(0)},
        // With the used blocks known the share is df's: used over used + available, a reserve for root in
        // neither (here 60 GiB of the 100 are kept back).
        {VolumeSpace{T, 10 * GiB, 10 * GiB, 0, 30 * GiB}, "75.0%", "yellow", formatBytes(10 * GiB), formatBytes(0)},
        {VolumeSpace{T, 15 * GiB, 15 * GiB, 0, 85 * GiB}, "85.0%", "red", formatBytes(15 * GiB), formatBytes(0)},
    };
    for (const Case& c : cases) {
        StorageLedger ledger(QList<StorageLocation>{});
        if (c.volume) ledger.setSnapshots({{clock_->now(), *c.volume, {}}});
        StorageViewModel page;
        page.setLedger(&ledger);
        // Without a snapshot the page is expected to read like a volume of all zeros, so the same
        // expectations serve that case too.
        const VolumeSpace v = c.volume.value_or(VolumeSpace{});
        EXPECT_EQ(page.freeValue(), c.free);
        // The “df” figure is the raw available count and isn't capped: in the 2 * T case the tile
        // says T while this text says 2 * T.
        EXPECT_EQ(page.freeDetail(), "of " + formatBytes(v.totalBytes) + " · " + c.percent + " used · “df” says " +
                                         formatBytes(v.availableBytes));
        EXPECT_EQ(QVariant::fromValue(page.freeTintLevel()).toString(), c.tint) << c.percent.toStdString();
        EXPECT_EQ(page.purgeableValue(), c.purgeable);
        EXPECT_EQ(page.purgeableDetail(), v.availableBytes < v.importantAvailableBytes
                                              ? "The system will free this only when something needs it"
                                              : "Nothing the system is holding back right now");
    }
    // A page that was never given a ledger must still answer each of these getters.
    StorageViewModel empty;
    EXPECT_EQ(empty.rebuildableDetail(), "Nothing large enough to be worth it");
    EXPECT_FALSE(empty.showsNote());
    EXPECT_FALSE(empty.showsChart());
    EXPECT_TRUE(empty.showsNotMeasured());
}

TEST_F(StorageViewModelTest, TheNoteShowsWithSnapshotsOrTwoFiguresAndCountsThem) {
    struct Case {
        std::uint64_t available, important;
        std::int64_t snapshots;
        bool shows;
        QString ending;
    };
    // Either reason is enough for the note: an important figure above the available one, or at
    // least one local snapshot. One and two snapshots are both listed because the noun, verb and
    // count change together.
    const Case cases[] = {
        {10, 10, 0, false, {}},
        {10, 20, 0, true, "with nobody deleting anything."},
        {10, 10, 1, true, " 1 local snapper snapshot is on this volume — they are invisible in the file manager and "
                          "thinned by snapper's own cleanup rules."},
        {10, 10, 2, true, " 2 local snapper snapshots are on this volume — they are invisible in the file manager and "
                          "thinned by snapper's own cleanup rules."},
    };
    for (const Case& c : cases) {
        StorageLedger ledger(QList<StorageLocation>{});
        ledger.setSnapshots({{clock_->now(), {100, c.available, c.important, c.snapshots, {}}, {}}});
        StorageViewModel page;
        page.setLedger(&ledger);
        EXPECT_EQ(page.showsNote(), c.shows) << c.snapshots;
        if (c.shows) {
            // Only the ending is compared. The snapshot sentences start with a space because they
            // are appended to the text before them.
            EXPECT_TRUE(page.noteText().endsWith(c.ending)) << page.noteText().toStdString();
        }
    }
}

TEST_F(StorageViewModelTest, TheChartArrivesWithTheThirdSnapshot) {
    StorageLedger ledger(QList<StorageLocation>{});
    StorageViewModel page;
    // The ledger is attached while still empty, so the checks below also prove that the page
    // follows later snapshot changes.
    page.setLedger(&ledger);
    ledger.setSnapshots({snap(2, 5 * GiB), snap(1, 5 * GiB)});
    EXPECT_FALSE(page.showsChart());
    // Three equal values would give the axis no height. Half a GiB minus one is negative and stops
    // at 0, while the top becomes one and a half GiB.
    ledger.setSnapshots({snap(2, GiB / 2), snap(1, GiB / 2), snap(0, GiB / 2)});
    EXPECT_TRUE(page.showsChart());
    EXPECT_EQ(page.chartLabel(), "Free space over the last 3 measurements");
    EXPECT_EQ(page.chartValues(), (QVariantList{double(GiB / 2), double(GiB / 2), double(GiB / 2)}));
    EXPECT_EQ(page.chartMin(), 0.0) << "equal values widen by a GiB each way, never below 0";
    EXPECT_EQ(page.chartMax(), double(GiB / 2 + GiB));
}

TEST_F(StorageViewModelTest, WhereItWentKeepsTheEighteenLargest) {
    QList<StorageLocation> locations;
    QMap<QString, std::uint64_t> sizes;
    // Sizes run from 1000 to 1019 bytes and rise with the index, so the order is unambiguous:
    // largest first, l19 leads, and the cut at 18 drops l01 and l00. Padding to two digits keeps
    // the names the same length.
    for (int i = 0; i < 20; ++i) {
        locations << loc(QString("/h/l%1").arg(i, 2, 10, QChar('0')));
        sizes.insert(locations.last().path, 1000 + i);
    }
    StorageLedger ledger(locations);
    StorageViewModel page;
    page.setLedger(&ledger);
    EXPECT_TRUE(page.showsNotMeasured());
    EXPECT_EQ(page.measuredCaption(), "");
    ledger.setSnapshots({snap(0.01, GiB, sizes)});
    EXPECT_FALSE(page.showsNotMeasured());
    const QStringList paths = column(page.locationRows(), "path");
    ASSERT_EQ(paths.size(), 18);
    EXPECT_EQ(paths.first(), "/h/l19");
    EXPECT_EQ(paths.last(), "/h/l02");
    EXPECT_TRUE(page.measuredCaption().startsWith("Measured " + kestrova::core::formatRelativeTime(snap(0.01, 0).takenAt) +
                                                  ". Locations nest on purpose"));
    const QVariantMap row = page.locationRows()->get(0).toMap();
    EXPECT_EQ(row["revealName"], "Reveal l19 in the file manager");
    EXPECT_EQ(row["revealHelp"], "Reveal /h/l19 in the file manager");
    EXPECT_EQ(row["categorySymbol"], "shippingbox");
    // Only a positive delta gets a plus; zero takes the minus branch. The sign is the typographic
    // minus, not a hyphen, so a comparison typed with "-" would fail.
    EXPECT_EQ(StorageViewModel::deltaText(0), "−" + formatBytes(0));
    EXPECT_EQ(StorageViewModel::deltaText(-5000), "−" + formatBytes(5000));
    EXPECT_EQ(StorageViewModel::deltaText(1), "+" + formatBytes(1));
}

TEST_F(StorageViewModelTest, WhatChangedFromFirstMeasurementToTheUnexplainedRemainder) {
    const QString a = "/h/a", b = "/h/b";
    StorageLedger ledger(QList<StorageLocation>{loc(a), loc(b)});
    StorageViewModel page;
    page.setLedger(&ledger);
    // A comparison needs two snapshots, so none and one both give "noHistory".
    EXPECT_EQ(page.changesState(), "noHistory");
    ledger.setSnapshots({snap(0, 100 * GiB)});
    EXPECT_EQ(page.changesState(), "noHistory") << "one snapshot is not enough history";

    struct Case {
        std::int64_t freeDelta, growthA, growthB;
        bool fell, noChange, unexplained;
        std::uint64_t remainder;
    };
    // Signed copies, because the deltas go below zero and negating an unsigned GiB would wrap to a
    // huge value.
    const std::int64_t G = std::int64_t(GiB), fiveGB = 5000000000;
    // The remainder is the size of the free-space change plus the net growth of the folders. A
    // fall of 5 GB with 4.5 GB of growth leaves 0.5 GB, too little to mention; exactly one GiB is
    // mentioned and one byte less isn't. A rise of 2 GiB while b shrinks by 50 bytes leaves 2 GiB
    // - 50. A folder gets a row from 104857600 bytes of change, so in the last case a is listed
    // and b, one byte short, isn't.
    const Case cases[] = {
        {0, 0, 0, false, true, false, 0},
        {-fiveGB, 4500000000, 0, true, false, false, 0},
        {-fiveGB, 0, 0, true, true, true, std::uint64_t(fiveGB)},
        {-G, 0, 0, true, true, true, GiB},
        {-(G - 1), 0, 0, true, true, false, 0},
        {2 * G, 0, -50, false, true, true, std::uint64_t(2 * G - 50)},
        {0, 104857600, -104857599, false, false, false, 0},
    };
    for (const Case& c : cases) {
        // Starting values well above every delta, so that no case drives a size or the free space
        // below zero before the cast back to unsigned.
        const std::uint64_t base = 100 * GiB, size = 10 * GiB;
        ledger.setSnapshots({snap(8, base, {{a, size}, {b, size}}),
                             snap(0, std::uint64_t(std::int64_t(base) + c.freeDelta),
                                  {{a, std::uint64_t(std::int64_t(size) + c.growthA)},
                                   {b, std::uint64_t(std::int64_t(size) + c.growthB)}})});
        ASSERT_EQ(page.changesState(), "comparison");
        EXPECT_EQ(page.freeSpaceFell(), c.fell);
        // No change at all counts as a rise of zero, since only a negative delta reads as a fall.
        // The sign is removed before the cast, or a fall would print as an enormous number.
        EXPECT_EQ(page.summaryText(), (c.fell ? "Free space fell by " : "Free space rose by ") +
                                          formatBytes(std::uint64_t(c.freeDelta < 0 ? -c.freeDelta : c.freeDelta)));
        EXPECT_EQ(page.showsNoChange(), c.noChange) << c.freeDelta << " " << c.growthA;
        EXPECT_EQ(page.changeRows()->count(), c.noChange ? 0 : 1);
        EXPECT_EQ(page.showsUnexplained(), c.unexplained) << c.freeDelta << " " << c.growthA;
        if (c.unexplained) {
            EXPECT_TRUE(page.unexplainedText().startsWith(formatBytes(c.remainder) + " is not accounted for"));
        }
    }
    // A growing folder reads "+" in orange, the window picks the baseline.
    EXPECT_EQ(page.changeRows()->get(0).toMap()["deltaText"], "+" + formatBytes(104857600));
    // These row checks read what the last case in the table left behind, so a case added after it
    // has to keep /h/a growing by 104857600 bytes.
    EXPECT_EQ(page.changeRows()->get(0).toMap()["grew"], true);
    page.setWindow(30);
    EXPECT_EQ(page.window(), 30);
    page.setWindow(3);
    EXPECT_EQ(page.window(), 30) << "only 1, 7 and 30 days are offered";
}

// Scans a real temporary folder. The state is "measuring" only while the first scan runs, then
// falls back to "noHistory", because that scan leaves a single snapshot and a comparison needs
// two.
TEST_F(StorageViewModelTest, MeasuringForTheFirstTimeWhileTheFirstRunIsOn) {
    QTemporaryDir home;
    QDir().mkpath(home.path() + "/cache");
    ScopedPort<AppPaths> paths(std::make_shared<FakeAppPaths>(home.path()));
    StorageLedger ledger(QList<StorageLocation>{loc(home.path() + "/cache")});
    StorageViewModel page;
    page.setLedger(&ledger);
    page.scanNow();
    EXPECT_TRUE(page.isScanning());
    EXPECT_EQ(page.changesState(), "measuring");
    // The wait keeps the event loop turning, so the scan's result can be delivered to this thread;
    // a plain sleep would block it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ledger.isScanning(); }, 60000));
    EXPECT_EQ(page.changesState(), "noHistory");
    EXPECT_TRUE(page.lastResult().isValid()) << "the user's own scan reports its outcome";
}

TEST_F(StorageViewModelTest, ReclaimRowsActAsTheirMethodAndTheCopyMarkMoves) {
    const QString npm = "/h/.npm", pip = "/h/pip", go = "/h/go", cache = "/h/.cache", docker = "/h/docker";
    // Method and rank together decide the list. npm can be trashed and is reviewed here; pip has
    // the same method but is protected, so it shows in neither list despite its size. Commands and
    // the cache cleaner are hand-offs, and docker stays one even though it holds state.
    StorageLedger ledger(QList<StorageLocation>{
        loc(npm, ReclaimMethod::trashContents()), loc(pip, ReclaimMethod::trashContents(), ReclaimRank::protected_),
        loc(go, ReclaimMethod::command("go clean -modcache")), loc(cache, ReclaimMethod::cacheCleaner()),
        loc(docker, ReclaimMethod::command("docker system prune"), ReclaimRank::holdsState)});
    kestrova::core::Navigation appState{{"storage", "cache"}};
    StorageViewModel page;
    page.setLedger(&ledger);
    page.setAppState(&appState);
    EXPECT_FALSE(page.showsReclaimCard()) << "both lists empty: no card at all";
    ledger.setSnapshots({snap(0, GiB, {{npm, 200000000}, {pip, 900000000}, {go, 3 * GiB}, {cache, 2 * GiB},
                                       {docker, 4 * GiB}})});
    EXPECT_TRUE(page.showsReclaimCard());
    EXPECT_TRUE(page.showsReclaimDivider());
    EXPECT_EQ(column(page.reclaimRows(), "path"), QStringList{npm});
    EXPECT_EQ(column(page.reclaimRows(), "actionLabel"), QStringList{"Review & Reclaim…"});
    // Hand-offs are sorted by size, largest first: 4, 3 and 2 GiB. The copied marks below follow
    // this same order.
    EXPECT_EQ(column(page.handOffRows(), "path"), (QStringList{docker, go, cache}));
    EXPECT_EQ(column(page.handOffRows(), "actionKind"), (QStringList{"command", "command", "cacheCleaner"}));
    EXPECT_EQ(column(page.handOffRows(), "copied"), (QStringList{"false", "false", "false"}));

    // At most one row carries the mark: copying the second command sets docker's and clears go's.
    page.copyCommand("go clean -modcache");
    EXPECT_EQ(column(page.handOffRows(), "copied"), (QStringList{"false", "true", "false"}));
    page.copyCommand("docker system prune");
    EXPECT_EQ(column(page.handOffRows(), "copied"), (QStringList{"true", "false", "false"}));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "docker system prune");

    page.openCacheCleaner();
    EXPECT_EQ(appState.selectionName(), "cache");

    ledger.setSnapshots({snap(0, GiB, {{go, 3 * GiB}})});
    EXPECT_TRUE(page.showsReclaimCard());
    EXPECT_FALSE(page.showsReclaimDivider()) << "only hand-offs: no divider";
}

// Runs reviews on a real file in a sandbox folder, with a fake trash and a user id of 1000.
// Members are destroyed in reverse order, so the page goes before the ledger and reclaimer it
// points to, and those go before the ports. The ports and the ledger are optionals because the
// folder is known only once SetUp runs.
class StorageReviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        home = kestrova::test::trashSandboxFolder("review");
        folder = home + "/Downloads";
        ASSERT_TRUE(kestrova::test::writeFile(folder + "/old.iso", QByteArray(8000, 'x')));
        paths.emplace(std::make_shared<FakeAppPaths>(home));
        user.emplace(std::make_shared<FakeUserIdentity>(1000));
        trashPort.emplace(trash);
        ledger.emplace(QList<StorageLocation>{loc(folder, ReclaimMethod::trashContents())});
        page.setLedger(&*ledger);
        page.setReclaimer(&reclaimer);
    }
    // Listing the folder is asynchronous, so this waits for entries to arrive. A failed ASSERT
    // leaves only this helper, not the test that called it.
    void openReview() {
        page.reviewAndReclaim(folder);
        ASSERT_TRUE(page.reviewOpen());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !reclaimer.entries().isEmpty(); }, 60000));
    }
    // The ledger starts without snapshots, so a count of one with no scan running means exactly
    // one measurement has finished.
    bool measuredAgain() {
        return QTest::qWaitFor([&] { return ledger->snapshotCount() == 1 && !ledger->isScanning(); }, 60000);
    }
    QString home, folder;
    std::shared_ptr<FakeTrash> trash = std::make_shared<FakeTrash>();
    std::optional<ScopedPort<AppPaths>> paths;
    std::optional<ScopedPort<UserIdentity>> user;
    std::optional<ScopedPort<Trash>> trashPort;
    StorageReclaimer reclaimer;
    std::optional<StorageLedger> ledger;
    StorageViewModel page;
};

TEST_F(StorageReviewTest, ClosingWithoutTrashingMeasuresNothing) {
    // A path the ledger has no location for must not open the review.
    page.reviewAndReclaim("/not/in/the/catalogue");
    EXPECT_FALSE(page.reviewOpen());
    openReview();
    page.endReview();
    EXPECT_FALSE(page.reviewOpen());
    EXPECT_FALSE(ledger->isScanning());
    // There is no event to wait for when nothing should happen, so a short pause gives a wrongly
    // queued scan the chance to show up.
    QTest::qWait(200);
    EXPECT_EQ(ledger->snapshotCount(), 0);
}

TEST_F(StorageReviewTest, ClosingAfterATrashMeasuresAgain) {
    openReview();
    QFuture<void> pass = reclaimer.trash(reclaimer.entries());
    ASSERT_TRUE(QTest::qWaitFor([&] { return pass.isFinished(); }, 60000));
    // Checked before closing, because whether anything was trashed decides if endReview leads to a
    // new measurement.
    ASSERT_TRUE(reclaimer.trashedAnything());
    page.endReview();
    EXPECT_FALSE(page.reviewOpen());
    EXPECT_TRUE(measuredAgain());
}

TEST_F(StorageReviewTest, ClosingWhileAPassRunsMeasuresOnceItHasMoved) {
    openReview();
    QFuture<void> pass = reclaimer.trash(reclaimer.entries());
    // Proves the pass is still under way when the review closes; otherwise this would only repeat
    // the previous test.
    ASSERT_TRUE(reclaimer.isTrashing());
    page.endReview();
    EXPECT_FALSE(page.reviewOpen());
    EXPECT_EQ(ledger->snapshotCount(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pass.isFinished(); }, 60000));
    EXPECT_TRUE(measuredAgain());
    EXPECT_EQ(trash->movedPaths(), QStringList{folder + "/old.iso"});
}

TEST_F(StorageReviewTest, ClosingWhileAPassThatMovesNothingRunsMeasuresNothing) {
    openReview();
    // Set before the pass starts and keyed by full path. The folder's only item then fails, so the
    // pass ends with nothing moved and no reason to measure.
    trash->failures.insert(folder + "/old.iso", "Permission denied");
    QFuture<void> pass = reclaimer.trash(reclaimer.entries());
    page.endReview();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pass.isFinished(); }, 60000));
    QTest::qWait(200);
    EXPECT_EQ(ledger->snapshotCount(), 0);
    EXPECT_FALSE(ledger->isScanning());
}

TEST_F(StorageReviewTest, LeavingThePageWhileAPassRunsClosesTheReviewAndMeasuresAfterIt) {
    // A separate page on the heap, so the test can destroy it in the middle of a pass while the
    // fixture's ledger and reclaimer live on.
    auto leaving = std::make_unique<StorageViewModel>();
    leaving->setLedger(&*ledger);
    leaving->setReclaimer(&reclaimer);
    leaving->reviewAndReclaim(folder);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reclaimer.entries().isEmpty(); }, 60000));
    QFuture<void> pass = reclaimer.trash(reclaimer.entries());
    leaving.reset();
    // Destroying the page has to end the review at once, without waiting for the pass.
    EXPECT_EQ(reclaimer.location(), std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pass.isFinished(); }, 60000));
    EXPECT_TRUE(measuredAgain());
}

// The sheet closes (and goes) while its pass still moves things: the pass ends as it would have.
TEST_F(StorageReviewTest, ASheetThatGoesWhileItsPassRunsLeavesThePassToFinish) {
    openReview();
    auto* sheet = new StorageReclaimSheetModel;
    sheet->setReclaimer(&reclaimer);
    for (const ReclaimEntry& e : reclaimer.entries()) sheet->setSelected(e.id(), true);
    ASSERT_TRUE(sheet->canTrash());
    // The pass runs in the reclaimer, which the sheet doesn't own, so deleting the sheet below
    // must not stop it. The sheet hands back no future, hence the wait on isTrashing.
    sheet->confirmTrash();
    ASSERT_TRUE(reclaimer.isTrashing());
    delete sheet;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reclaimer.isTrashing(); }, 60000));
    EXPECT_TRUE(reclaimer.trashedAnything());
    page.endReview();
    EXPECT_TRUE(measuredAgain());
}
