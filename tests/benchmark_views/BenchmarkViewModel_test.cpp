/*
 * Tests the benchmark page's view model against an engine whose suite is replaced by a quick
 * scripted one, then once against the real suite. Arming the view starts the engine, the scripted
 * suite reports progress from another thread, and the test pumps the event loop until the engine
 * is idle before it reads results. History goes through one file on disk that the tests share, so
 * it is removed before and after use.
 */
#include "benchmark_views/BenchmarkView.h"

#include "benchmark/BenchmarkDisk.h"
#include "benchmark/BenchmarkHistory.h"
#include "BenchmarkFixtures.h"

#include <gtest/gtest.h>

#include "QtPrinters.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <atomic>

using namespace kestrova::benchmark_views;
using namespace benchfix;
using kestrova::benchmark::BenchmarkEngine;
using K = BenchmarkKind;

namespace {

// The engine takes the monitor by reference and the view is given the engine's address, so they
// are declared in that order and destroyed in reverse. The scripted suite also writes to members
// declared after the engine, which is why TearDown waits for idle before any of them go away.
struct ViewModelTest : ::testing::Test {
    kestrova::core::SystemMonitor monitor;
    BenchmarkEngine engine{monitor};
    BenchmarkViewModel view;
    QList<K> ranKinds;
    // Atomic because the test sets it while the suite polls it from another thread. ranKinds has
    // no such protection and is read only after waitIdle.
    std::atomic<bool> holdUntilStopped = false;
    std::atomic<bool> started = false;

    void SetUp() override {
        // A file left by an earlier test would otherwise show up as this test's history.
        QFile::remove(benchmarkHistoryURL());
        engine.setGpuNameSource([] { return std::optional<QString>(); });
        engine.setSuiteRunner([this](const QList<K>& kinds, std::int64_t, const BenchmarkCancellation& c, const BenchmarkProgress& p) {
            ranKinds = kinds;
            QList<BenchmarkResult> out;
            for (qsizetype i = 0; i < kinds.size(); ++i) {
                started = true;
                while (holdUntilStopped && !c.cancelled()) QThread::msleep(2);
                // Leaving before the append keeps only finished kinds. When the suite is held from
                // the start and then stopped, the returned list is therefore empty.
                if (c.cancelled()) break;
                // Progress is reported twice per kind: first without a result and with i done,
                // then with the result and i + 1 done. For the first of twelve that is 0 of 12,
                // then 1 of 12.
                p(title(kinds[i]), std::nullopt, i, kinds.size());
                out.append(scored(kinds[i], 1000));
                p(title(kinds[i]), out.last(), i + 1, kinds.size());
            }
            return out;
        });
        // Fixed conditions keep the warnings and the comparable-run chip independent of the
        // machine running the tests.
        view.setConditionsSource([](double) { return run(0, {}).conditions; });
        view.setEngine(&engine);
        view.setMonitor(&monitor);
    }
    void TearDown() override {
        engine.cancelRun();
        waitIdle();
        QFile::remove(benchmarkHistoryURL());
    }
    // Events must be pumped here, as the suite works on another thread while this one waits. The
    // 60 s limit turns a stuck run into a failure instead of a hang. A failed ASSERT leaves only
    // this helper, not the test that called it.
    void waitIdle() {
        QElapsedTimer t;
        t.start();
        while (engine.isRunning() && t.elapsed() < 60'000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_FALSE(engine.isRunning());
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST_F(ViewModelTest, ArmingPassesTheChosenKinds) {
    EXPECT_EQ(view.armTitle(), "Arm the suite");
    view.arm();
    // Checked before any event is processed, so arm() itself has to set the total.
    EXPECT_EQ(engine.stageTotal(), 12);
    waitIdle();
    EXPECT_EQ(ranKinds.size(), 12);
    EXPECT_EQ(view.armTitle(), "Arm again");

    view.setSelected("gpu", false);
    view.arm();
    waitIdle();
    EXPECT_EQ(ranKinds.size(), 11);
    EXPECT_FALSE(ranKinds.contains(K::gpuCompute));

    // The GPU was already switched off above, so this empties the selection. Arming must then be
    // refused, and one category switched back on is enough to allow it again.
    for (const auto* c : {"cpu", "memory", "disk"}) view.setSelected(c, false);
    EXPECT_FALSE(view.armEnabled());
    view.arm();
    EXPECT_FALSE(engine.isRunning());
    view.setSelected("disk", true);
    EXPECT_TRUE(view.armEnabled());
}

TEST_F(ViewModelTest, ChargingThenStopShowsThePartialRun) {
    // Set before arming, so the suite blocks on its first kind and the checks below see a run with
    // nothing finished.
    holdUntilStopped = true;
    view.arm();
    EXPECT_TRUE(view.isRunning());
    EXPECT_EQ(view.stageTitle(), "IGNITION");
    EXPECT_EQ(view.stageCount(), "0 / 12");
    EXPECT_EQ(view.segments(), 12);
    EXPECT_TRUE(view.sections().isEmpty());
    EXPECT_FALSE(view.showOutcome());
    EXPECT_EQ(view.armTitle(), "Stop");
    view.setSelected("cpu", false); // toggles are locked while it runs
    EXPECT_EQ(view.selection().size(), 4);
    // No kind has finished at this point, so the message differs from the one for a partial run
    // further down.
    view.stop();
    waitIdle();
    EXPECT_EQ(view.errorText(), "Cancelled before any test finished.");
    EXPECT_FALSE(view.showOutcome());

    // A partial run with values: shown with its message, and a later appear keeps it.
    holdUntilStopped = false;
    // This suite reports one of twelve results and then waits for the stop, which gives a
    // cancelled run that still has a value to show.
    engine.setSuiteRunner([](const QList<K>&, std::int64_t, const BenchmarkCancellation& c, const BenchmarkProgress& p) {
        p(title(K::cpuIntegerSingle), scored(K::cpuIntegerSingle, 1234), 1, 12);
        while (!c.cancelled()) QThread::msleep(2);
        return QList<BenchmarkResult>{scored(K::cpuIntegerSingle, 1234)};
    });
    ASSERT_TRUE(saveBenchmarkHistory({fullRun(0, 900)}, benchmarkHistoryURL()));
    view.loadHistoryOnAppear(); // the first appear loads the file
    ASSERT_EQ(engine.history().size(), 1);
    QFile::remove(benchmarkHistoryURL());
    engine.loadHistory(); // an empty history again, as on a first launch
    view.arm();
    // The result comes from the suite's thread, so events are pumped until it arrives. If it never
    // does, the 5 s limit ends the loop and the next assertion fails.
    QElapsedTimer t;
    t.start();
    while (engine.stageResults().isEmpty() && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_EQ(view.sections().size(), 1);
    EXPECT_EQ(view.sections()[0].toMap().value("score"), ""); // no score while running
    view.stop();
    waitIdle();
    view.loadHistoryOnAppear();
    ASSERT_TRUE(view.showOutcome());
    EXPECT_EQ(view.errorText(), "Cancelled — partial results are shown but not saved to history.");
    // One measured kind out of twelve is not enough for a rank, although its own section does get
    // a score.
    EXPECT_FALSE(view.showRank());
    const auto chips = view.chips();
    EXPECT_EQ(chips[1].toMap().value("text"), "Processor");
    const auto section = view.sections()[0].toMap();
    EXPECT_EQ(section.value("score"), "1234");
    EXPECT_EQ(section.value("rows").toList().size(), 1);
}

TEST_F(ViewModelTest, OutcomeRankAndHistory) {
    QList<BenchmarkRun> stored;
    // Prepending puts the newest run first: the list starts with day 9 at 1009 and ends with day 0
    // at 1000. The latest run is therefore also the personal best.
    for (int i = 0; i < 10; ++i) stored.prepend(fullRun(i, 1000 + i));
    ASSERT_TRUE(saveBenchmarkHistory(stored, benchmarkHistoryURL()));
    view.loadHistoryOnAppear();
    ASSERT_TRUE(view.showRank());
    const auto rank = view.rank();
    EXPECT_EQ(rank.value("tier"), "Gold");
    EXPECT_EQ(rank.value("composite"), "1009");
    // The reveal takes the tier's raw value and the unrounded score.
    EXPECT_EQ(rank.value("tierRaw"), 2);
    // The score is worked back from measured values in floating point, so it is compared with a
    // tolerance.
    EXPECT_NEAR(rank.value("compositeValue").toDouble(), 1009, 0.5);
    EXPECT_EQ(rank.value("personalBest"), true);
    EXPECT_EQ(view.tiles().size(), 4);
    EXPECT_EQ(view.chips()[0].toMap().value("text"), "Comparable run");
    EXPECT_TRUE(view.showHistory());
    EXPECT_EQ(view.historyChip(), "10 runs");
    // The list stops at eight rows, while the trend below still takes all ten runs.
    EXPECT_EQ(view.historyRows().size(), 8);
    EXPECT_EQ(view.trendValues().size(), 10);
    EXPECT_EQ(view.sections().size(), 4);
    EXPECT_EQ(view.conditionsLine(), "Test CPU · 8 cores · 16 GB");
    EXPECT_TRUE(view.pendingWarnings().isEmpty());
    EXPECT_EQ(view.progressText(), "0.0%");
}

// The real suite, its two memory kinds, through the page's own arm.
TEST(BenchmarkViewReal, ARealMemoryRun) {
    kestrova::core::SystemMonitor monitor;
    BenchmarkEngine engine(monitor);
    engine.setGpuNameSource([] { return std::optional<QString>(); });
    BenchmarkViewModel view;
    view.setEngine(&engine);
    view.setMonitor(&monitor);
    // Switching off the other three categories leaves the two memory kinds, which keeps a real run
    // short.
    for (const auto* c : {"cpu", "disk", "gpu"}) view.setSelected(c, false);
    view.arm();
    ASSERT_TRUE(engine.isRunning());
    EXPECT_EQ(view.stageCount(), "0 / 2");
    QElapsedTimer t;
    t.start();
    while (engine.isRunning() && t.elapsed() < 120'000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_FALSE(engine.isRunning());
    ASSERT_TRUE(view.showOutcome());
    const auto sections = view.sections();
    ASSERT_EQ(sections.size(), 1);
    const auto memory = sections[0].toMap();
    EXPECT_EQ(memory.value("title"), "Memory");
    const auto rows = memory.value("rows").toList();
    ASSERT_EQ(rows.size(), 2);
    for (const auto& row : rows) {
        EXPECT_TRUE(row.toMap().value("measured").toBool());
        EXPECT_NE(row.toMap().value("score"), "—");
    }
    // The second row is latency, where a smaller value earns a higher score.
    EXPECT_TRUE(rows[1].toMap().value("tooltip").toString().endsWith("Lower is better"));
    EXPECT_FALSE(view.showRank());
    // A run without disk kinds must leave no scratch file behind.
    EXPECT_FALSE(QFile::exists(kestrova::benchmark::BenchmarkDisk::scratchPath()));
    // This test has no fixture to clean up after it, so it removes the history its run may have
    // written.
    QFile::remove(benchmarkHistoryURL());
}
