// The start section's, the chips' and the day's board's models over a real progression engine.
#include "progression/NoticedTodayModel.h"
#include "progression/RigHudModel.h"
#include "progression/RigPresentation.h"
#include "progression/RigViewModel.h"
#include "ui/arcade/ArcadeRules.h"

#include "alerts/AdvisorEngine.h"
#include "cleanup/CacheManager.h"
#include "cleanup/LaunchItemsManager.h"
#include "core/Formatters.h"
#include "core/SystemMonitor.h"
#include "disks/DiskMonitor.h"
#include "hardware/PowerMonitor.h"
#include "hardware/SensorsMonitor.h"
#include "core/CPUTopology.h"
#include "platform/Port.h"
#include "platform/fake/FakeClock.h"
#include "progression/RigAchievement.h"
#include "ui/Icons.h"
#include "ui/Theme.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <cmath>

using namespace kestrova;
using namespace kestrova::progression;
using platform::Clock;
using platform::ScopedPort;
using platform::fake::FakeClock;

namespace {

// Decimal, unlike the binary GiB that the achievement thresholds use.
constexpr quint64 GB = 1000000000;

// The real advisor over idle services; its scan finds the given advice and nothing else.
struct ScanningAdvisor {
    // Replaces the engine's inputs with stubs that answer at once with empty readings, so a scan
    // depends neither on the machine nor on real delays. The engine still runs its own scan logic
    // over them.
    explicit ScanningAdvisor(QList<core::Advice> found) {
        auto& in = engine.inputs();
        in.appDisks = [] { return QList<core::AppDiskUsage>{}; };
        in.refreshAppDisks = [](std::function<void()> done) { done(); };
        in.cacheScanning = [] { return false; };
        in.cacheBytes = [] { return quint64(0); };
        in.launchItems = [] { return QList<core::LaunchItem>{}; };
        in.refreshLaunchItems = [](std::function<void()> done) { done(); };
        // The default providers have to go first, or their findings would mix with the given
        // advice. Each item then gets its own provider, which captures a copy and so does not
        // depend on the list outliving the constructor.
        in.storageProviders.clear();
        for (const core::Advice& a : found)
            in.storageProviders.append([a] { return QtFuture::makeReadyFuture(std::optional<core::Advice>(a)); });
        in.unusedApps = [](const QList<core::AppDiskUsage>&, const QSet<QString>&, qint64) {
            return QList<storage::AppUsageScanner::UnusedApp>{};
        };
        in.snapshot = [] { return core::ResourceSnapshot{}; };
        in.appUsages = [] { return QList<core::AppUsage>{}; };
        in.swapOutRate = [] { return 0.0; };
        in.vmReading = [] { return std::optional<platform::VmReading>{}; };
        in.bootTime = [] { return std::optional<QDateTime>{}; };
        in.temperatures = [] { return QList<core::SensorReading>{}; };
        in.batteryHealth = [] { return std::optional<hardware::BatteryHealthInfo>{}; };
        // Completes without waiting, so pauses inside the scan cost the test no time.
        in.sleep = [](double, std::function<void()> done) { done(); };
    }
    // Runs a scan to its end.
    void scan() {
        // Waiting through qWait keeps the event loop running, which queued steps of the scan need.
        // The loop gives up after 2000 rounds of 5 ms, about ten seconds, without reporting it;
        // the caller's own checks then have to fail.
        const QFuture<void> f = engine.scan();
        for (int i = 0; i < 2000 && !f.isFinished(); ++i) QTest::qWait(5);
    }
    // The engine is built from references to these services, so they must stay declared before it:
    // members are constructed in this order and destroyed in reverse.
    core::SystemMonitor monitor;
    disks::DiskMonitor disk;
    cleanup::CacheManager cache;
    hardware::SensorsMonitor sensors;
    hardware::PowerMonitor power;
    cleanup::LaunchItemsManager launch;
    alerts::AdvisorEngine engine{monitor, disk, cache, sensors, power, launch};
};

// Without an impact the advice has no size at all, which ranks differently from an impact of 0.
core::Advice advice(const QString& id, std::optional<quint64> impact) {
    core::Advice a;
    a.id = id;
    a.impactBytes = impact;
    return a;
}

// Gives each test a fresh profile in a temporary directory and a fake clock at one minute past
// midnight UTC. That hour makes calendar days and 24-hour spans disagree, so day counting by
// elapsed time shows up. Both the clock and the progress object use UTC, which keeps the results
// independent of the machine's zone.
class RigViewsTest : public ::testing::Test {
protected:
    RigViewsTest()
        : clock_(std::make_shared<FakeClock>(QDateTime(QDate(2026, 3, 10), QTime(0, 1), Qt::UTC))), scoped_(clock_) {
        rig_.setTimeZone(QTimeZone("UTC"));
    }
    QString chip(const RigViewModel& m, int i) const { return m.chips().at(i).toMap().value("value").toString(); }

    // Order matters here: the directory exists before the profile path is formed, and the fake
    // clock is installed before the progress object is built. Destruction runs in reverse, so the
    // progress object goes before the clock port and the directory it uses.
    QTemporaryDir dir_;
    std::shared_ptr<FakeClock> clock_;
    ScopedPort<Clock> scoped_;
    RigProgress rig_{dir_.filePath("rig-profile.json")};
};

TEST_F(RigViewsTest, AFreshProfileReadsZeroEverywhereUnderTheAccentTint) {
    RigViewModel m;
    m.setRig(&rig_);
    EXPECT_EQ(m.heroTint(), ui::Theme::instance().accent());
    // -1 stands for no tier, and the composite is an invalid variant, not 0, so the view can tell
    // an unranked rig from one with a poor score.
    EXPECT_EQ(m.tier(), -1);
    EXPECT_FALSE(m.composite().isValid());
    EXPECT_EQ(chip(m, 0), core::formatBytes(0));
    EXPECT_EQ(chip(m, 1), "0d");
    EXPECT_EQ(chip(m, 2), "0");
    EXPECT_EQ(chip(m, 3), "0/18");
    EXPECT_EQ(m.achievementsCount(), "0 of 18");
    EXPECT_EQ(m.level(), 1);
    EXPECT_EQ(m.achievements().size(), 18);
    // An entry that is still locked shows a lock in place of its own symbol.
    EXPECT_EQ(m.achievements().first().toMap().value("symbol").toString(), "lock.fill");
}

TEST_F(RigViewsTest, TheBestScoreTintsTheHeroWithItsTier) {
    RigViewModel m;
    m.setRig(&rig_);
    // The stats are edited in place and the same model is asked again, so its getters have to read
    // the profile at call time. 850 lies between the bounds 800 and 1100, hence gold.
    rig_.profile().stats.bestComposite = 850;
    EXPECT_EQ(m.heroTint(), QColor::fromRgbF(0.95f, 0.75f, 0.20f));
    EXPECT_EQ(m.tier(), static_cast<int>(RigTier::gold));
    // A stored negative score still counts as ranked: the hero takes bronze and does not fall back
    // to the accent.
    rig_.profile().stats.bestComposite = -40;
    EXPECT_EQ(m.heroTint(), tierColor(RigTier::bronze));
    // A foreign unlocked id still counts, so the counter can pass the catalogue's size.
    for (const auto& a : RigAchievement::catalogue()) rig_.profile().unlocked.insert(a.id, QDateTime::currentDateTimeUtc());
    // The 18 catalogue ids plus this one make 19, while the total stays at 18.
    rig_.profile().unlocked.insert("from-a-newer-version", QDateTime::currentDateTimeUtc());
    EXPECT_EQ(chip(m, 3), "19/18");
    EXPECT_EQ(m.achievementsCount(), "19 of 18");
}

TEST(RigSuggestions, LargestImpactFirstEqualOnesInTheAdvisorsOrderAtMostFour) {
    // a3 and c3 tie at 3 GB and keep their input order, which takes a stable sort. The item
    // without an impact comes first in the input but sorts last, so the limit of four cuts it.
    const QList<core::Advice> five{advice("none", std::nullopt), advice("a3", 3 * GB), advice("b1", 1 * GB),
                                   advice("c3", 3 * GB), advice("d500", GB / 2)};
    QStringList ids;
    for (const auto& a : topSuggestions(five)) ids << a.id;
    EXPECT_EQ(ids, (QStringList{"a3", "c3", "b1", "d500"}));
}

TEST(RigSuggestions, TheScanButtonScansAndTheAdvisorsAdviceIsListed) {
    core::Advice found = advice("x", 0);
    found.icon = "trash";
    found.title = "T";
    found.detail = "D";
    ScanningAdvisor advisor({found, advice("y", 2 * GB)});
    RigViewModel m;
    m.setAdvisor(&advisor.engine);
    EXPECT_TRUE(m.suggestions().isEmpty()) << "nothing scanned yet";
    // Attached before the scan starts, so that the change to scanning is counted along with the
    // one that brings the advice.
    QSignalSpy changed(&m, &RigViewModel::advisorChanged);
    m.startScan();
    EXPECT_TRUE(m.isScanning()) << "the button starts the advisor's scan";
    for (int i = 0; i < 2000 && advisor.engine.isScanning(); ++i) QTest::qWait(5);
    EXPECT_FALSE(m.isScanning());
    EXPECT_GE(changed.count(), 2) << "scanning, then the advice";
    const QVariantList rows = m.suggestions();
    ASSERT_EQ(rows.size(), std::min(4, advisor.engine.adviceCount()));
    QVariantMap x;
    // Found by id because the rows are ranked: y with its 2 GB stands ahead of x.
    for (const QVariant& row : rows)
        if (row.toMap().value("id") == "x") x = row.toMap();
    EXPECT_EQ(x.value("title").toString(), "T");
    EXPECT_EQ(x.value("icon").toString(), "trash");
    EXPECT_EQ(x.value("detail").toString(), "D");
    // An impact of 0 shows no size.
    EXPECT_EQ(x.value("impactText").toString(), "");
    EXPECT_EQ(rows.first().toMap().value("impactText").toString(), core::formatBytes(2 * GB));
}

TEST(RigVitals, ThreeMetersWithoutGpuOrBatteryAndZeroTotalsReadZero) {
    // The empty optionals leave out the GPU and battery meters. An empty snapshot has totals of 0,
    // and the fractions must come out as 0, not as the NaN of 0 divided by 0.
    const auto vitals = rigVitals(core::ResourceSnapshot{}, std::nullopt, std::nullopt);
    ASSERT_EQ(vitals.size(), 3);
    EXPECT_EQ(vitals[1].value, "0.0%");
    EXPECT_EQ(vitals[2].fraction, 0);
    core::BatteryStatus battery;
    battery.percent = 50;
    // Both optional meters join the three fixed ones, the GPU at index 3 with one decimal.
    EXPECT_EQ(rigVitals(core::ResourceSnapshot{}, 12.5, battery).size(), 5);
    EXPECT_EQ(rigVitals(core::ResourceSnapshot{}, 12.5, battery)[3].value, "12.5%");
}

TEST(RigVitals, TheBatteryMeterFollowsChargeAndPower) {
    const ui::Theme& t = ui::Theme::instance();
    struct Case { int percent; bool charging, plugged; QString symbol; QColor tint; };
    // Power state outranks charge: 10 percent while charging is green with a bolt, and plugged in
    // without charging shows the plug. On battery alone, red ends at 20 percent, so 19 is red and
    // 20 is teal.
    for (const Case& c : {Case{15, false, false, "battery.25percent", t.red()},
                          Case{19, false, false, "battery.25percent", t.red()},
                          Case{20, false, false, "battery.50percent", t.teal()},
                          Case{60, false, false, "battery.100percent", t.teal()},
                          Case{10, true, true, "battery.100percent.bolt", t.green()},
                          Case{90, false, true, "powerplug", t.green()}}) {
        core::BatteryStatus b;
        b.percent = c.percent;
        b.isCharging = c.charging;
        b.isPluggedIn = c.plugged;
        const RigVital v = batteryVital(b);
        EXPECT_EQ(v.symbol, c.symbol) << c.percent;
        EXPECT_EQ(v.tint, c.tint) << c.percent;
        // A high fraction is good news for a battery. With the load ramp on, a full one would have
        // its value painted red.
        EXPECT_FALSE(v.rampsWithLoad);
    }
}

TEST(RigVitals, TheValueRampsToYellowAndRedOnlyWhenItShould) {
    const ui::Theme& t = ui::Theme::instance();
    const QColor blue = t.blue();
    // The ramp's bounds are inclusive: 0.60 is already yellow and 0.85 already red. NaN ends in
    // red, and with the ramp off even 0.95 keeps its base tint.
    EXPECT_EQ(vitalValueTint(0.599, blue, true), blue);
    EXPECT_EQ(vitalValueTint(0.60, blue, true), t.yellow());
    EXPECT_EQ(vitalValueTint(0.85, blue, true), t.red());
    EXPECT_EQ(vitalValueTint(std::nan(""), blue, true), t.red());
    EXPECT_EQ(vitalValueTint(0.95, t.teal(), false), t.teal());
}

TEST(RigHardware, ClustersJoinWithTheMemorySize) {
    core::CPUTopology topo;
    // Each cluster contributes the number of its core ids and its name, here four each. The size
    // 16 << 30 is 16 GiB in bytes.
    topo.clusters = {{0, "Performance", {0, 1, 2, 3}}, {1, "Efficiency", {4, 5, 6, 7}}};
    EXPECT_EQ(hardwareLine(topo, 16ull << 30),
              "4 Performance + 4 Efficiency · " + core::formatMemoryBytes(16ull << 30) + " memory");
}

TEST_F(RigViewsTest, TheSnapshotCountIsMirroredOnceOnScreenThenOnEveryChange) {
    storage::StorageLedger ledger;
    // Thirty snapshots, one per day going back, from which the test hands the ledger 29, 28 and
    // then all 30.
    QList<storage::StorageSnapshot> snaps(30);
    for (int i = 0; i < 30; ++i) snaps[i].takenAt = clock_->now().addDays(-i);
    ledger.setSnapshots(snaps.mid(0, 29));
    RigViewModel m;
    m.setRig(&rig_);
    m.setStorage(&ledger);
    QSignalSpy profile(&rig_, &RigProgress::profileChanged);
    ledger.setSnapshots(snaps.mid(0, 28)); // before the section shows, nothing is mirrored
    EXPECT_EQ(profile.count(), 0);

    // The first call copies the current count and switches on following, so that later ledger
    // changes reach the profile without another call.
    m.syncStorageSnapshots();
    EXPECT_EQ(rig_.profile().stats.storageSnapshots, 28);
    EXPECT_EQ(rig_.xp(), 0); // the award of 0 pays nothing by itself
    const int afterFirst = profile.count();
    m.syncStorageSnapshots(); // equal counts change nothing
    EXPECT_EQ(profile.count(), afterFirst);

    // The count goes from 28 straight to 30, so reaching the threshold is enough; no call with 29
    // is needed.
    ledger.setSnapshots(snaps); // the thirtieth unlocks the archivist
    EXPECT_EQ(rig_.profile().stats.storageSnapshots, 30);
    EXPECT_TRUE(rig_.profile().unlocked.contains("archivist"));
    ASSERT_FALSE(rig_.celebrations().isEmpty());
}

TEST_F(RigViewsTest, ChipsFlyAtMostEightTokensAndNoneWhenStill) {
    RigHudModel hud;
    hud.setRig(&rig_);
    QSignalSpy pulses(&hud, &RigHudModel::pulse);
    rig_.award(25);
    ASSERT_EQ(hud.flights().size(), 1);
    EXPECT_EQ(hud.flights().first().toMap().value("text").toString(), "+25 XP");
    EXPECT_EQ(pulses.count(), 1);

    const QString first = hud.flights().first().toMap().value("id").toString();
    // Ten awards in all against a limit of eight: the oldest tokens are dropped, among them the
    // one whose id was kept above.
    for (int i = 0; i < 9; ++i) rig_.award(1);
    EXPECT_EQ(hud.flights().size(), 8);
    QSignalSpy flights(&hud, &RigHudModel::flightsChanged);
    hud.removeFlight(first); // trimmed already: its late landing changes nothing
    EXPECT_EQ(flights.count(), 0);
    // This id is still in flight, so removing it takes the list from 8 to 7.
    hud.removeFlight(hud.flights().first().toMap().value("id").toString());
    EXPECT_EQ(hud.flights().size(), 7);

    // When still, an award adds neither a token nor a pulse. The ten pulses counted below come
    // from the award of 25 and the nine of 1; the award of 5 adds none.
    hud.setStill(true);
    rig_.award(5);
    EXPECT_EQ(hud.flights().size(), 7);
    EXPECT_EQ(pulses.count(), 10);
    EXPECT_EQ(hud.level(), RigLevel::progress(rig_.xp()).level); // the bar still follows
}

TEST_F(RigViewsTest, TheTooltipsTellTheXpLeftInTheLevel) {
    RigHudModel hud;
    hud.setRig(&rig_);
    // Level 2 starts at 100 XP and spans 200, so 150 XP is 50 into it and leaves 150. Both
    // tooltips share that text, and only the chip adds the hint to open the Rig.
    rig_.award(150);
    EXPECT_EQ(hud.chipTooltip(), "Level 2 · 150 XP to the next — open the Rig");
    EXPECT_EQ(hud.popoverTooltip(), "Level 2 · 150 XP to the next");
    EXPECT_EQ(levelTooltip(100), "Level 2 · 200 XP to the next"); // the whole span at a level's start
    // Without a progress object the model falls back to level 1.
    RigHudModel empty;
    EXPECT_EQ(empty.levelText(), "LVL 1");
}

TEST(RigLooks, PointsRoundHalfAwayFromZero) {
    // The half tells the rounding modes apart: rounding to even would give 1234. NaN and values
    // too large for a whole number become a dash, since converting them to an integer has no
    // defined result.
    EXPECT_EQ(pointsText(1234.5, "pts"), "1235 pts");
    EXPECT_EQ(pointsText(999.4, "points"), "999 points");
    EXPECT_EQ(pointsText(std::nan(""), "pts"), "—");
    EXPECT_EQ(pointsText(1e30, "pts"), "—");
    RigLooks looks;
    EXPECT_EQ(looks.badgeLine(QVariant()), "Run a benchmark");
    // The same -1 that the view model reports for a rig without a score.
    EXPECT_EQ(looks.tierTitle(-1), "Unranked");
    EXPECT_EQ(looks.tierSymbol(static_cast<int>(RigTier::orvel)), "flame.fill");
    EXPECT_EQ(looks.tierColor(static_cast<int>(RigTier::orvel)), QColor::fromRgbF(1.0f, 0.42f, 0.35f));
    EXPECT_EQ(looks.gradeColor(-1), ui::Theme::instance().cyan());
}

// The catalogue and the tiers hand their symbols over as data, so no scan of the sources sees them.
TEST(RigLooks, EveryAchievementAndTierSymbolHasADrawing) {
    for (const RigAchievement& a : RigAchievement::catalogue())
        EXPECT_TRUE(ui::iconFor(a.symbol)) << a.id.toStdString() << ": " << a.symbol.toStdString();
    RigLooks looks;
    // Starts at -1 because the unranked state has a symbol to draw as well.
    for (int tier = -1; tier <= static_cast<int>(RigTier::orvel); ++tier)
        EXPECT_TRUE(ui::iconFor(looks.tierSymbol(tier))) << looks.tierSymbol(tier).toStdString();
}

TEST(ArcadeCategoryRow, ScoresBandFillAndSpeak) {
    using namespace kestrova::arcade;
    // A score on a bound belongs to the upper band, so 599.9 is low and 600 is mid.
    EXPECT_EQ(scoreBand(599.9), ScoreBand::low);
    EXPECT_EQ(scoreBand(600), ScoreBand::mid);
    EXPECT_EQ(scoreBand(1399.9), ScoreBand::mid);
    EXPECT_EQ(scoreBand(1400), ScoreBand::high);
    // The bar is full at 2000 points: 1523 / 2000 is 0.7615, and 2600 is held at 1. A missing
    // score draws an empty bar.
    EXPECT_DOUBLE_EQ(scoreFraction(1523), 0.7615);
    EXPECT_DOUBLE_EQ(scoreFraction(2600), 1);
    EXPECT_DOUBLE_EQ(scoreFraction(std::nullopt), 0);
    EXPECT_EQ(spokenScore(std::nullopt, false), "not measured");
    EXPECT_EQ(spokenScore(std::nullopt, true), "measuring now");
    EXPECT_EQ(spokenScore(1523, true), "1523 points, measuring now");
    // The count appears only while it tells something: it is empty once all tests are in and when
    // there are none.
    EXPECT_EQ(testCountText(3, 6), "3/6");
    EXPECT_EQ(testCountText(6, 6), "");
    EXPECT_EQ(testCountText(0, 0), "");
    // 50 of 200 fills a quarter. A span of 0 gives 0 in place of a division by zero, and 500 of
    // 200 stops at full.
    EXPECT_DOUBLE_EQ(xpFill(50, 200), 0.25);
    EXPECT_DOUBLE_EQ(xpFill(50, 0), 0);
    EXPECT_DOUBLE_EQ(xpFill(500, 200), 1);
}

storage::StorageChange change(const QString& label, qint64 delta) {
    storage::StorageChange c;
    c.location.label = label;
    c.deltaBytes = delta;
    return c;
}

TEST_F(RigViewsTest, TheBoardsInputsCountCalendarDays) {
    ObjectiveSources s;
    // Taken yesterday at 23:59: one day old at 00:01.
    s.latestSnapshotAt = QDateTime(QDate(2026, 3, 9), QTime(23, 59), Qt::UTC);
    s.weekComparison = storage::StorageComparison{};
    // From today the difference is 0 days, which the result raises to 1.
    s.weekComparison->from = QDateTime(QDate(2026, 3, 10), QTime(0, 0, 30), Qt::UTC); // today
    s.weekComparison->changes = {change("npm", 2 * GB), change("Docker", 2 * GB), change("Go", -5)};
    ObjectiveInputs in = gatherObjectiveInputs(s, rig_);
    EXPECT_EQ(in.daysSinceStorageSnapshot, std::optional<qint64>(1));
    // Stops the test here if there is no growth, since the next lines dereference it.
    ASSERT_TRUE(in.biggestGrowth);
    EXPECT_EQ(in.biggestGrowth->label, "npm"); // the first of equal maxima
    EXPECT_EQ(in.biggestGrowth->sinceDays, 1);  // a comparison from today counts as one day
    EXPECT_FALSE(in.hasBenchmarked);
    EXPECT_FALSE(in.daysSinceBenchmark);
    EXPECT_FALSE(in.systemVersionAtLastBenchmark);

    // Only a positive delta counts as growth, so an unchanged location and a shrunken one leave
    // the result empty.
    s.weekComparison->changes = {change("npm", 0), change("Go", -5)};
    EXPECT_FALSE(gatherObjectiveInputs(s, rig_).biggestGrowth);
    // From 6 to 10 March is 4 calendar days, although only about three and a half have passed.
    s.weekComparison->from = QDateTime(QDate(2026, 3, 6), QTime(12, 0), Qt::UTC);
    s.weekComparison->changes = {change("npm", 3 * GB)};
    EXPECT_EQ(gatherObjectiveInputs(s, rig_).biggestGrowth->sinceDays, 4);

    benchmark::BenchmarkRun run;
    // 1 February to 10 March 2026 is 27 days left in February plus 10 in March, so 37.
    run.date = QDateTime(QDate(2026, 2, 1), QTime(9, 0), Qt::UTC);
    run.conditions.systemVersion = "6.1.0";
    s.history = {run};
    in = gatherObjectiveInputs(s, rig_);
    EXPECT_TRUE(in.hasBenchmarked);
    EXPECT_EQ(in.daysSinceBenchmark, std::optional<qint64>(37));
    EXPECT_EQ(in.systemVersionAtLastBenchmark, std::optional<QString>("6.1.0"));
}

TEST_F(RigViewsTest, TheBoardListsItsRowsWithTheirSectionsAndDoneMarks) {
    storage::StorageLedger ledger;
    NoticedTodayModel board;
    // The board takes a section's title and tint from these groups by its name. The tint may be a
    // ready colour or a colour's name, and one entry of each kind is given.
    board.setSectionGroups({QVariantMap{
        {"items", QVariantList{QVariantMap{{"name", "storage"}, {"title", "Storage"}, {"tint", QColor(Qt::blue)}},
                               QVariantMap{{"name", "advisor"}, {"title", "Optimize"}, {"tint", "purple"}}}}}});
    board.setStorage(&ledger);
    board.setRig(&rig_);
    // Never measured: storage and benchmark objectives.
    EXPECT_EQ(board.rows().size(), 2);
    EXPECT_EQ(board.header(), "0 of 2 acted on");
    const QVariantMap storageRow = board.rows().first().toMap();
    EXPECT_EQ(storageRow.value("section").toString(), "storage");
    EXPECT_EQ(storageRow.value("sectionTitle").toString(), "Storage");
    EXPECT_EQ(storageRow.value("tint").value<QColor>(), QColor(Qt::blue));

    ScanningAdvisor advisor({advice("a", std::nullopt)});
    // The scan finishes before the board gets the advisor, so its advice has to be picked up on
    // attachment and not only from a later signal.
    advisor.scan();
    board.setAdvisor(&advisor.engine);
    rig_.recordScan(RigScanKind::storage); // done today: the row stays, checked and green
    QVariantMap optimize, storageDone;
    // Looked up by section, so the check does not depend on where a finished row is placed.
    for (const QVariant& r : board.rows()) {
        if (r.toMap().value("section") == "advisor") optimize = r.toMap();
        if (r.toMap().value("section") == "storage") storageDone = r.toMap();
    }
    EXPECT_EQ(optimize.value("sectionTitle").toString(), "Optimize");
    EXPECT_EQ(optimize.value("tint").value<QColor>(), ui::Theme::instance().purple()); // the theme's, by name
    EXPECT_TRUE(storageDone.value("isDone").toBool());
    EXPECT_EQ(storageDone.value("symbol").toString(), "checkmark.circle.fill");
    EXPECT_EQ(storageDone.value("tint").value<QColor>(), ui::Theme::instance().green());
    // Storage, benchmark and the advisor's row make three, and only storage has been acted on.
    EXPECT_EQ(board.header(), "1 of 3 acted on");
}

} // namespace
