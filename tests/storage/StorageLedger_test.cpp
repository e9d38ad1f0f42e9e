/*
 * Runs a StorageLedger against fake ports and a temporary folder, and checks when it measures,
 * what it keeps in memory and on disk, and which figures it derives. Some tests run a real
 * measurement, which ends asynchronously: they call runMeasurement or trigger a check, spin the
 * event loop through waitIdle, and only then look at the snapshots and the history file. The
 * others inject snapshots with setSnapshots and query the ledger directly, so their paths need not
 * exist. Snapshot ages are taken from the fake clock, and the history path from the fake
 * application paths. The ports have to be installed before a ledger is used, which the fixture
 * does in its constructor.
 */
#include "core/Formatters.h"
#include "core/Iso8601.h"
#include "platform/Port.h"
#include "platform/fake/FakeAppPaths.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakePowerSignals.h"
#include "platform/fake/FakeStorageVolume.h"
#include "storage/StorageHistory.h"
#include "storage/StorageLedger.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace kestrova::storage;
using kestrova::core::ReclaimRank;
using namespace kestrova::platform;
using namespace kestrova::platform::fake;

namespace {

// 100 * 1024 * 1024 bytes. The comparison test uses it as the edge for listing a change: exactly
// this much is listed, one byte less is not.
constexpr std::int64_t MiB100 = 104857600;

// The path doubles as the label when none is given, so a test names a label only where it checks
// one. The defaults describe a row that rebuilds itself and is only reviewed.
StorageLocation loc(QString path, QString label = {}, ReclaimRank rank = ReclaimRank::rebuilds,
                    ReclaimMethod method = ReclaimMethod::review()) {
    return {path, label.isEmpty() ? path : label, StorageCategory::packages, rank, {}, method};
}

// Installs a full set of fake ports for one test. The shared pointers stay reachable next to the
// scoped ports, so a test can change a fake's answers after it was installed, for instance switch
// to battery or wake the machine.
class StorageLedgerTest : public ::testing::Test {
protected:
    // Initialisation follows the order of declaration: root_ must exist before paths_ takes its
    // path, and each fake before the scoped port that receives it.
    StorageLedgerTest()
        : paths_(std::make_shared<FakeAppPaths>(root_.path())), clock_(std::make_shared<FakeClock>()),
          power_(std::make_shared<FakePowerSource>()), wake_(std::make_shared<FakeSystemPowerEvents>()),
          folders_(std::make_shared<FakeUserFolders>()), volume_(std::make_shared<FakeVolumeCapacity>()),
          snapshots_(std::make_shared<FakeLocalSnapshots>()), scopedPaths_(paths_), scopedClock_(clock_),
          scopedPower_(power_), scopedWake_(wake_), scopedFolders_(folders_), scopedVolume_(volume_),
          scopedSnapshots_(snapshots_) {
        // Home lies in the temporary folder. The reading and the snapshot count set here come back
        // as VolumeSpace{1000000, 400000, 400000, 2} in the test that measures and reads back.
        folders_->set.home = root_.path();
        volume_->reading = VolumeCapacityReading{1000000, 400000, 400000, std::nullopt};
        snapshots_->snapshots = 2;
    }

    // Reads the fake's folder at each call, so the result follows a test that points
    // applicationSupport elsewhere.
    QString historyFile() const { return *paths_->applicationSupport + "/storage-history.json"; }
    // Counts back from the fake clock in whole seconds: 5 gives -18000 s. A negative argument
    // lands in the future, -3 giving +10800 s, which is how a wrong clock is imitated.
    QDateTime hoursAgo(double h) const { return clock_->now().addSecs(qint64(-h * 3600)); }
    // The one free value fills both the available and the important-available field, while the
    // total stays at 2000 whatever free is. The derived figures under test do not need the two to
    // be consistent.
    StorageSnapshot snapshotAt(QDateTime at, QMap<QString, std::uint64_t> sizes = {},
                               std::uint64_t free = 0) {
        return {at, {2000, free, free, 0, {}}, sizes};
    }
    // Puts raw bytes where the ledger looks for its history. The file is closed on return, so the
    // data is complete before a ledger reads it. A failed ASSERT leaves only this helper, and the
    // calling test goes on.
    void writeHistory(const QByteArray& data) {
        QDir().mkpath(*paths_->applicationSupport);
        QFile f(historyFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    // Keeps processing events while it waits, because the end of a measurement reaches the ledger
    // through the event loop; a plain sleep would never see it. It returns at once when nothing is
    // running. After 60 seconds it records a failure but does not stop the test.
    static void waitIdle(StorageLedger& ledger) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !ledger.isScanning(); }, 60000));
    }

    // Declared first and so destroyed last: the folder is still there while the fakes and ports
    // that refer to it go away.
    QTemporaryDir root_;
    std::shared_ptr<FakeAppPaths> paths_;
    std::shared_ptr<FakeClock> clock_;
    std::shared_ptr<FakePowerSource> power_;
    std::shared_ptr<FakeSystemPowerEvents> wake_;
    std::shared_ptr<FakeUserFolders> folders_;
    std::shared_ptr<FakeVolumeCapacity> volume_;
    std::shared_ptr<FakeLocalSnapshots> snapshots_;
    // The scoped ports come after the fakes they are built from, and are released before them.
    ScopedPort<AppPaths> scopedPaths_;
    ScopedPort<Clock> scopedClock_;
    ScopedPort<PowerSource> scopedPower_;
    ScopedPort<SystemPowerEvents> scopedWake_;
    ScopedPort<UserFolders> scopedFolders_;
    ScopedPort<VolumeCapacity> scopedVolume_;
    ScopedPort<LocalSnapshots> scopedSnapshots_;
};

} // namespace

// Each row gives the age of the newest snapshot, the power state and whether a check should
// measure.
TEST_F(StorageLedgerTest, DueRuleFollowsAgeBatteryAndAWrongClock) {
    struct Case {
        std::optional<double> ageHours; // none: no history
        bool battery;
        bool measures;
    };
    // On mains the limit lies between 5 and 7 hours; on battery 23.9 hours is still too fresh and
    // exactly 24 is enough. No history at all is due even on battery. So is a snapshot dated three
    // hours ahead, since otherwise a clock that was once wrong would block measuring until time
    // caught up.
    const Case cases[] = {{std::nullopt, true, true}, {5, false, false}, {7, false, true},  {7, true, false},
                          {23.9, true, false},        {24, true, true},  {-3, false, true}, {-3, true, true}};
    for (const Case& c : cases) {
        // A new ledger for each row keeps the snapshot added by one case from setting the age seen
        // by the next.
        StorageLedger ledger(QList<StorageLocation>{});
        if (c.ageHours) ledger.setSnapshots({snapshotAt(hoursAgo(*c.ageHours))});
        power_->battery = c.battery;
        const auto before = ledger.snapshotCount();
        // Judged by the snapshot it adds: with nothing to measure the run can end before the call returns.
        ledger.measureIfDue();
        waitIdle(ledger);
        EXPECT_EQ(ledger.snapshotCount() > before, c.measures) << c.ageHours.value_or(-1) << " battery " << c.battery;
    }
}

// start() must not measure within the call itself, so the scan seen after wake() can only come
// from the wake. With an empty history a check is due whatever the power state.
TEST_F(StorageLedgerTest, WakeChecksAtOnce) {
    StorageLedger ledger(QList<StorageLocation>{});
    ledger.start();
    EXPECT_FALSE(ledger.isScanning());
    wake_->wake();
    EXPECT_TRUE(ledger.isScanning());
    waitIdle(ledger);
    EXPECT_EQ(ledger.snapshotCount(), 1);
}

// Follows one measurement from progress reports through memory to the file and back into a second
// ledger.
TEST_F(StorageLedgerTest, MeasuresStoresAndReadsBackWithWholeSeconds) {
    const QString home = root_.path() + "/home";
    for (const char* name : {"a", "b", "c", "d"}) {
        QDir().mkpath(home + "/" + name);
        QFile f(home + "/" + name + "/f");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(9000, 'x'));
    }
    // One of the five folders does not exist. It still counts towards progress, so the total is 5,
    // but it gets no entry in sizes, which holds 4.
    const QList<StorageLocation> locations = {loc(home + "/a"), loc(home + "/missing"), loc(home + "/b"),
                                              loc(home + "/c"), loc(home + "/d")};
    // The 890 milliseconds are there to show how the file treats them: they are cut off, giving
    // 05:06:07Z, and not rounded up to 05:06:08Z.
    clock_->setNow(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 890), Qt::UTC));
    StorageLedger ledger(locations);
    QList<kestrova::ui::ScanProgress> seen;
    // Records the progress as it stands at each signal, so the list below checks both the values
    // and the number of signals.
    QObject::connect(&ledger, &StorageLedger::scanProgressChanged,
                     [&] { seen.append(ledger.scanProgress()); });
    ledger.start();
    ledger.runMeasurement(true);
    ledger.runMeasurement(true); // dropped while one runs
    waitIdle(ledger);

    using kestrova::ui::ScanProgress;
    // Locations are measured three at a time, so five of them report 0, 3 and 5. The closing
    // indeterminate value is the state at rest. A second run that was not dropped would add its
    // own reports here.
    EXPECT_EQ(seen, (QList<ScanProgress>{ScanProgress::determinate(0, 5), ScanProgress::determinate(3, 5),
                                         ScanProgress::determinate(5, 5), ScanProgress::indeterminate()}));
    // Two requests, one snapshot: the second came while the first was running.
    ASSERT_EQ(ledger.snapshotCount(), 1);
    const StorageSnapshot s = ledger.snapshots().first();
    EXPECT_EQ(s.sizes.size(), 4);
    EXPECT_EQ(s.volume, (VolumeSpace{1000000, 400000, 400000, 2, {}}));
    EXPECT_FALSE(ledger.lastError().has_value());

    QFile file(historyFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The history is a JSON array written compactly on a single line.
    EXPECT_TRUE(text.startsWith("[{")) << text.toStdString();
    EXPECT_FALSE(text.contains('\n'));
    EXPECT_TRUE(text.contains("\"takenAt\":\"2026-03-04T05:06:07Z\"")) << text.toStdString();

    // A second ledger on the same paths sees only what the file holds, and start() has loaded it
    // by the time it returns.
    StorageLedger reread(locations);
    reread.start();
    ASSERT_EQ(reread.snapshotCount(), 1);
    // Everything but the time must survive unchanged. The time is replaced by its whole-second
    // form, as that is all the file keeps.
    StorageSnapshot expected = s;
    expected.takenAt = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC);
    EXPECT_EQ(reread.snapshots().first(), expected);
}

// Seven folders make three groups of three, three and one, so work is left when the cancel arrives
// right after the start.
TEST_F(StorageLedgerTest, ACancelledMeasurementStoresNothingAndTheNextOneRuns) {
    const QString home = root_.path() + "/home";
    QList<StorageLocation> locations;
    for (const char* name : {"a", "b", "c", "d", "e", "f", "g"}) {
        QDir().mkpath(home + "/" + name);
        locations << loc(home + "/" + name);
    }
    StorageLedger ledger(locations);
    ledger.start();
    ledger.runMeasurement(true);
    ledger.cancelMeasurement(); // as the quit does
    waitIdle(ledger);
    // A cancelled run leaves no trace: no partial snapshot, progress back at rest and no history
    // file.
    EXPECT_EQ(ledger.snapshotCount(), 0);
    EXPECT_EQ(ledger.scanProgress(), kestrova::ui::ScanProgress::indeterminate());
    EXPECT_FALSE(QFile::exists(historyFile()));
    // Works only if the cancel also ended the scanning state; otherwise this request would be
    // dropped like one made during a run.
    ledger.runMeasurement(true);
    waitIdle(ledger);
    EXPECT_EQ(ledger.snapshotCount(), 1);
}

TEST_F(StorageLedgerTest, TheQuitAfterAFinishedMeasurementCancelsNothing) {
    // The quit cancels whatever measurement is under way; one that finished long ago has continuations that
    // are gone, and reaching them read freed memory.
    const QString home = root_.path() + "/home";
    QDir().mkpath(home + "/a");
    StorageLedger ledger(QList<StorageLocation>{loc(home + "/a")});
    ledger.start();
    // The second round shows that cancelling with nothing under way does not disturb the ledger:
    // it measures again and the count goes from 1 to 2.
    for (int round = 0; round < 2; ++round) {
        ledger.runMeasurement(true);
        waitIdle(ledger);
        // Deferred deletions are delivered explicitly, as processEvents() alone does not run them.
        // After these two calls, objects that the finished run left for later deletion are gone,
        // which is the state the cancel has to cope with.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        ledger.cancelMeasurement();
        EXPECT_EQ(ledger.snapshotCount(), round + 1);
    }
}

TEST_F(StorageLedgerTest, TheHundredAndEightyFirstMeasurementDropsTheOldest) {
    // Fills the history to its limit, oldest first, from 1000 down to 821 hours ago. The free
    // space of each snapshot equals its index and so serves as a marker for which ones remain.
    QList<StorageSnapshot> history;
    for (int i = 0; i < 180; ++i)
        history.append(snapshotAt(hoursAgo(1000 - i), {}, std::uint64_t(i)));
    StorageLedger ledger(QList<StorageLocation>{});
    ledger.setSnapshots(history);
    ledger.runMeasurement(false);
    waitIdle(ledger);
    ASSERT_EQ(ledger.snapshotCount(), 180);
    // Index 0 was dropped, so the list now begins with the snapshot marked 1.
    EXPECT_EQ(ledger.snapshots().first().volume.availableBytes, 1u);
    QFile file(historyFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The limit holds for the saved file as well as for the list in memory.
    EXPECT_EQ(decodeStorageHistory(file.readAll())->size(), 180);
}

TEST_F(StorageLedgerTest, AnUndecodableHistoryIsKeptAsideAndStartsEmpty) {
    // One valid entry from which the broken ones are derived, each with a single change, so that a
    // rejection can be put down to that change.
    const QByteArray good =
        R"({"takenAt":"2026-01-01T00:00:00Z","volume":{"totalBytes":1,"availableBytes":1,)"
        R"("importantAvailableBytes":1,"localSnapshotCount":0},"sizes":{"/a":5}})";
    QByteArray noCount = good;
    noCount.replace(",\"localSnapshotCount\":0", "");
    QByteArray negative = good;
    negative.replace("\"/a\":5", "\"/a\":-5");
    QByteArray fractional = good;
    fractional.replace("\"/a\":5", "\"/a\":5.5");
    QByteArray badDate = good;
    // Leaves 2026-01-01T00:00, a time with neither seconds nor zone.
    badDate.replace("00:00:00Z", "00:00");
    // Proves that the unchanged entry decodes; without this the cases below could fail for a
    // reason they all share.
    ASSERT_TRUE(decodeStorageHistory("[" + good + "]").has_value());

    // In order: cut off in mid-entry, a missing field, a negative size, a valid entry followed by
    // a fractional size, an incomplete date, and an object where an array is expected. The fourth
    // shows that one bad entry rejects the whole history, not just itself.
    const QByteArray bad[] = {"[" + good.left(40),  "[" + noCount + "]",
                              "[" + negative + "]", "[" + good + "," + fractional + "]",
                              "[" + badDate + "]",  "{}"};
    for (const QByteArray& data : bad) {
        // Clears the folder between cases, so the copy set aside by the previous one neither adds
        // to the count nor takes the plain .corrupt name.
        QDir(*paths_->applicationSupport).removeRecursively();
        writeHistory(data);
        StorageLedger ledger(QList<StorageLocation>{});
        ledger.start();
        EXPECT_EQ(ledger.snapshotCount(), 0) << data.toStdString();
        // The new measurement is saved under the regular name, which must not cost the user the
        // unreadable file.
        ledger.runMeasurement(false);
        waitIdle(ledger);
        const QStringList aside =
            QDir(*paths_->applicationSupport).entryList({"storage-history.json.corrupt*"}, QDir::Files);
        ASSERT_EQ(aside.size(), 1) << data.toStdString();
        EXPECT_EQ(aside.first(), "storage-history.json.corrupt");
        QFile kept(*paths_->applicationSupport + "/" + aside.first());
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        // The file set aside holds the original bytes unaltered, so nothing in it is lost by the
        // failed decoding.
        EXPECT_EQ(kept.readAll(), data);
        QFile saved(historyFile());
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_EQ(decodeStorageHistory(saved.readAll())->size(), 1);
    }
}

TEST_F(StorageLedgerTest, AHistoryThatCannotBeOpenedIsMovedAsideBeforeTheSave) {
    // A folder in the file's place cannot be opened or copied, even by root.
    ASSERT_TRUE(QDir().mkpath(historyFile() + "/inside"));
    // Nothing was readable here, yet the regular name has to become free for a file before the
    // save can succeed.
    StorageLedger ledger(QList<StorageLocation>{});
    ledger.start();
    ledger.runMeasurement(false);
    waitIdle(ledger);
    EXPECT_FALSE(ledger.lastError().has_value()) << ledger.lastErrorText().toStdString();
    // Finding the inner folder under the new name shows that the whole folder was moved with its
    // contents.
    EXPECT_TRUE(QFileInfo(historyFile() + ".corrupt/inside").isDir());
    QFile saved(historyFile());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(decodeStorageHistory(saved.readAll())->size(), 1);
}

TEST_F(StorageLedgerTest, AFailedSaveKeepsTheSnapshotAndSaysWhy) {
    // An ordinary file where a parent folder is needed makes the support folder impossible to
    // create, and does so regardless of permissions.
    QFile blocker(root_.path() + "/blocker");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    paths_->applicationSupport = root_.path() + "/blocker/Kestrova";
    StorageLedger ledger(QList<StorageLocation>{});
    ledger.runMeasurement(false);
    waitIdle(ledger);
    // The failure concerns the file only; the measured snapshot stays available in memory.
    EXPECT_EQ(ledger.snapshotCount(), 1);
    ASSERT_TRUE(ledger.lastError().has_value());
    // Only the beginning is compared, because the reason after it depends on the system.
    EXPECT_TRUE(ledger.lastError()->startsWith("Could not save the storage history: "))
        << ledger.lastErrorText().toStdString();
}

// The order of this list matters: it decides between changes of equal size, and /t/up/nested lies
// inside /t/up.
TEST_F(StorageLedgerTest, ComparisonPicksItsBaselineAndCountsOnlyWhatBothSnapshotsHold) {
    const QList<StorageLocation> locations = {loc("/t/up"),        loc("/t/down"),     loc("/t/small"),
                                              loc("/t/up/nested"), loc("/t/only-new"), loc("/t/only-old")};
    StorageLedger ledger(locations);
    const std::uint64_t base = 1000000000;
    // Against the older snapshot, up gains 100 MiB, down loses 100 MiB, small gains one byte less
    // than that and nested gains 200 MiB. The two only- paths appear in one snapshot each, so
    // there is no difference to take for them.
    ledger.setSnapshots({
        snapshotAt(hoursAgo(24 * 3),
                   {{"/t/up", base},
                    {"/t/down", base},
                    {"/t/small", base},
                    {"/t/up/nested", base},
                    {"/t/only-old", 5}},
                   500),
        snapshotAt(clock_->now(),
                   {{"/t/up", base + MiB100},
                    {"/t/down", base - MiB100},
                    {"/t/small", base + MiB100 - 1},
                    {"/t/up/nested", base + 2 * MiB100},
                    {"/t/only-new", 7}},
                   300),
    });
    // The older snapshot is three days old. For one day it is past the limit; for seven nothing is
    // old enough and the oldest one available serves instead. Both spans therefore give the same
    // comparison.
    for (int days : {1, 7}) {
        const auto c = ledger.comparison(days);
        ASSERT_TRUE(c.has_value()) << days;
        EXPECT_EQ(c->from, ledger.snapshots().first().takenAt);
        EXPECT_EQ(c->to, ledger.snapshots().last().takenAt);
        QStringList changed;
        for (const auto& ch : c->changes)
            changed << ch.path();
        // Equal magnitudes keep catalogue order; the nested row is listed but not summed.
        EXPECT_EQ(changed, (QStringList{"/t/up/nested", "/t/up", "/t/down"}));
        // up + down + small: 104857600 - 104857600 + 104857599 = 104857599. small counts here
        // although it is too little to be listed, and nested is already contained in up.
        EXPECT_EQ(c->explainedDelta, MiB100 - MiB100 + MiB100 - 1);
        // Free space went from 500 to 300, and a loss is negative.
        EXPECT_EQ(c->freeSpaceDelta, -200);
    }
    ledger.setSnapshots({snapshotAt(clock_->now()), snapshotAt(clock_->now())});
    EXPECT_FALSE(ledger.comparison(7).has_value()); // no baseline strictly older
    ledger.setSnapshots({snapshotAt(clock_->now())});
    EXPECT_FALSE(ledger.comparison(7).has_value());
}

TEST_F(StorageLedgerTest, OutcomeTextsOfUserAndScheduledScans) {
    int completed = 0;
    StorageLedger ledger(QList<StorageLocation>{loc(root_.path(), "Home")});
    // The callback and the stored result belong to runs started with true; the run with false must
    // leave both untouched.
    ledger.onUserScanCompleted = [&] { ++completed; };
    ledger.runMeasurement(false);
    waitIdle(ledger);
    EXPECT_FALSE(ledger.lastResult().isValid());
    EXPECT_EQ(completed, 0);

    // Empties the history again, so the user's run adds a first snapshot and the detail says so.
    ledger.setSnapshots({});
    ledger.runMeasurement(true);
    waitIdle(ledger);
    EXPECT_EQ(completed, 1);
    const auto outcome = ledger.lastResult();
    ASSERT_TRUE(outcome.isValid());
    EXPECT_EQ(outcome.label(), "Storage measured");
    EXPECT_EQ(outcome.tier(), kestrova::ui::ActionTier::resolve);
    EXPECT_EQ(outcome.value(), kestrova::ui::ActionValue::makeCounting(1, "item", 0));
    EXPECT_EQ(outcome.detail(), QString("First snapshot — nothing to compare against yet"));

    // These folders need not exist, since outcomeDetail() works from the injected snapshots.
    StorageLedger downloads(
        QList<StorageLocation>{loc("/h/Downloads", "Downloads"), loc("/h/DerivedData", "Xcode DerivedData")});
    downloads.setSnapshots(
        {snapshotAt(hoursAgo(48), {{"/h/Downloads", 3000000000}, {"/h/DerivedData", 0}}),
         snapshotAt(clock_->now(), {{"/h/Downloads", 0}, {"/h/DerivedData", 2100000000}})});
    // The larger movement is named whatever its direction: 3 GB lost outweighs 2.1 GB gained.
    // Sizes are shown in decimal units, so 3000000000 bytes read as 3 GB.
    EXPECT_EQ(downloads.outcomeDetail(), QString("Downloads shrank by 3 GB"));
    // With Downloads in neither snapshot, the growth of the other folder is all there is to
    // report.
    downloads.setSnapshots({snapshotAt(hoursAgo(48), {{"/h/DerivedData", 0}}),
                            snapshotAt(clock_->now(), {{"/h/DerivedData", 2100000000}})});
    EXPECT_EQ(downloads.outcomeDetail(), QString("Xcode DerivedData grew by 2.1 GB"));
}

// The rows combine ranks and reclaim methods so that each of the lists below leaves some of them
// out for a different reason.
TEST_F(StorageLedgerTest, LatestSizesCandidatesAndTheRebuildableTotal) {
    using M = ReclaimMethod;
    const std::uint64_t GiB = 1073741824;
    StorageLedger ledger(QList<StorageLocation>{
        loc("/h/.cache", "caches", ReclaimRank::rebuilds, M::cacheCleaner()),
        loc("/h/.cache/brew", "brew", ReclaimRank::rebuilds, M::trashContents()),
        loc("/h/Downloads", "downloads", ReclaimRank::holdsState, M::trashContents()),
        loc("/h/Docs", "docs", ReclaimRank::protected_, M::trashContents()),
        loc("/h/Trash", "trash", ReclaimRank::rebuilds, M::review()),
        loc("/h/Music", "music", ReclaimRank::protected_, M::review()),
        loc("/h/empty", "empty", ReclaimRank::rebuilds, M::trashContents()),
        loc("/h/.docker", "docker", ReclaimRank::holdsState, M::command("docker system prune"))});
    ledger.setSnapshots({snapshotAt(clock_->now(), {{"/h/.cache", 3 * GiB},
                                                    {"/h/.cache/brew", 2 * GiB},
                                                    {"/h/Downloads", MiB100},
                                                    {"/h/Docs", 5 * GiB},
                                                    {"/h/Trash", GiB},
                                                    {"/h/Music", 9 * GiB},
                                                    {"/h/empty", 0},
                                                    {"/h/.docker", GiB - 1}})});
    auto labels = [](const QList<StorageChange>& rows) {
        QStringList l;
        for (const auto& r : rows)
            l << r.location.label;
        return l;
    };
    // Sorted by size, largest first, whatever the rank or method. The folder of size 0 is left
    // out.
    EXPECT_EQ(labels(ledger.latestSizes()),
              (QStringList{"music", "docs", "caches", "brew", "trash", "docker", "downloads"}));
    // Rows whose contents can go to the Trash, largest first. docs uses that method too but is
    // protected, and empty has nothing to give.
    EXPECT_EQ(labels(ledger.reclaimCandidates()), (QStringList{"brew", "downloads"}));
    // Rows that are dealt with elsewhere. trash is in with exactly 1 GiB, docker is out with one
    // byte less, and music is protected.
    EXPECT_EQ(labels(ledger.handOffCandidates()), (QStringList{"caches", "trash"}));
    // caches 3 GiB plus trash 1 GiB. brew's 2 GiB lie inside caches and would otherwise count
    // twice.
    EXPECT_EQ(ledger.rebuildableTotal(), 4 * GiB);
    EXPECT_EQ(ledger.locationForPath("/h/Trash")->label, "trash");
    EXPECT_FALSE(ledger.locationForPath("/h/nothing").has_value());
}

// The Trash sits inside the protected application data; it still counts as rebuilding itself, and a
// rebuilding row inside another one counts once, through its parent.
TEST_F(StorageLedgerTest, TheRebuildableTotalCountsNestedRowsOnlyThroughAnotherRebuildingRow) {
    using M = ReclaimMethod;
    const std::uint64_t GiB = 1073741824;
    // /h/.cachet begins with the same characters as /h/.cache without being inside it, so nesting
    // has to be judged by whole path components.
    StorageLedger ledger(QList<StorageLocation>{
        loc("/h/.local/share", "data", ReclaimRank::protected_, M::review()),
        loc("/h/.local/share/Trash", "trash", ReclaimRank::rebuilds, M::review()),
        loc("/h/.cache", "caches", ReclaimRank::rebuilds, M::cacheCleaner()),
        loc("/h/.cache/pip", "pip", ReclaimRank::rebuilds, M::trashContents()),
        loc("/h/.cachet", "not inside", ReclaimRank::rebuilds, M::trashContents())});
    ledger.setSnapshots({snapshotAt(clock_->now(), {{"/h/.local/share", 9 * GiB},
                                                    {"/h/.local/share/Trash", GiB},
                                                    {"/h/.cache", 3 * GiB},
                                                    {"/h/.cache/pip", 2 * GiB},
                                                    {"/h/.cachet", GiB}})});
    EXPECT_EQ(ledger.rebuildableTotal(), 5 * GiB); // Trash 1 + caches 3 (pip inside) + .cachet 1
}

TEST_F(StorageLedgerTest, FreeSpaceDomainPadsTheSeries) {
    StorageLedger ledger(QList<StorageLocation>{});
    // Replaces the history with one snapshot per value, in the order given, and returns the
    // resulting axis range.
    auto withFree = [&](std::initializer_list<std::uint64_t> values) {
        QList<StorageSnapshot> list;
        for (std::uint64_t v : values)
            list.append(snapshotAt(clock_->now(), {}, v));
        ledger.setSnapshots(list);
        return ledger.freeSpaceDomain();
    };
    // Two points are too few for a range; three are enough.
    EXPECT_FALSE(withFree({10, 30}).has_value());
    // The values span 10 to 30, and the range adds 3 at either end.
    EXPECT_EQ(withFree({10, 20, 30}), (std::pair{7.0, 33.0}));
    const double v = 5e9;
    // A flat series has no span to pad, so it gets 1 GiB on either side.
    EXPECT_EQ(withFree({5000000000, 5000000000, 5000000000}),
              (std::pair{v - 1073741824.0, v + 1073741824.0}));
    // 5 minus 1 GiB would be negative, so the lower end stops at 0.
    EXPECT_EQ(withFree({5, 5, 5}), (std::pair{0.0, 5 + 1073741824.0}));
    EXPECT_EQ(ledger.freeSpaceSeries(), (QList<double>{5, 5, 5}));
}
