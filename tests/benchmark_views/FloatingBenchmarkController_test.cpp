/*
 * Tests the floating page's controller, from the countdown of its fuse to the run that the fuse
 * starts. Time is simulated: the tests advance a manual timer source, and the controller's clock
 * is computed from that same source, so countdown steps and timestamps agree exactly. The engine
 * runs a scripted suite on another thread, which can be held in mid-run to inspect the running
 * state. The closing test uses the real suite with the fuse switched off.
 */
#include "benchmark_views/FloatingBenchmarkController.h"
#include "core/Navigation.h"

#include "benchmark/BenchmarkHistory.h"
#include "core/SystemMonitor.h"
#include "core/UserDefaults.h"
#include "BenchmarkFixtures.h"

#include "ManualFuseTimers.h"

#include <gtest/gtest.h>

#include "QtPrinters.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>

using namespace kestrova::benchmark_views;
using namespace benchfix;
using namespace std::chrono_literals;
using kestrova::benchmark::BenchmarkEngine;
using K = BenchmarkKind;
using C = BenchmarkCategory;
using P = BenchFusePhase;

namespace {

struct PageTest : ::testing::Test {
    QTemporaryDir dir;
    kestrova::core::UserDefaults defaults{dir.filePath("defaults.json")};
    kestrova::core::SystemMonitor monitor;
    BenchmarkEngine engine{monitor};
    // SetUp hands this object to the page, which owns it from then on. The plain pointer stays
    // here so that tests can advance time, and it is valid only as long as the page lives.
    ManualFuseTimers* timers = new ManualFuseTimers;
    QDateTime t0 = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    std::unique_ptr<FloatingBenchmarkController> page;
    QList<QList<K>> runs;
    std::atomic<bool> hold = false;

    // Wall time is the base plus whatever the fuse timers have been advanced by, so advancing by
    // 5280 ms moves both together. Real time spent waiting for the engine does not count.
    QDateTime now() const { return t0.addMSecs(timers->now.count()); }

    void SetUp() override {
        QFile::remove(kestrova::benchmark::benchmarkHistoryURL());
        engine.setGpuNameSource([] { return std::optional<QString>(); });
        // Records the kinds of each run, so tests can check both what was run and how many runs
        // there were. The list is filled on the suite's thread and must be read when no run is
        // active.
        engine.setSuiteRunner([this](const QList<K>& kinds, std::int64_t, const BenchmarkCancellation& c, const BenchmarkProgress& p) {
            runs.append(kinds);
            QList<BenchmarkResult> out;
            for (qsizetype i = 0; i < kinds.size(); ++i) {
                while (hold && !c.cancelled()) QThread::msleep(2);
                // A held suite that is cancelled stops here before adding the current kind, so
                // only finished kinds are returned.
                if (c.cancelled()) break;
                out.append(scored(kinds[i], 1000));
                p(title(kinds[i]), out.last(), i + 1, kinds.size());
            }
            return out;
        });
        page = std::make_unique<FloatingBenchmarkController>(defaults, std::unique_ptr<FuseTimerSource>(timers),
                                                             [this] { return now(); });
        page->setConditionsSource([](double) { return run(0, {}).conditions; });
        page->setEngine(&engine);
    }
    void TearDown() override {
        // Releases a suite that a failed test left waiting, so the wait for idle can end.
        hold = false;
        engine.cancelRun();
        waitIdle();
        QFile::remove(kestrova::benchmark::benchmarkHistoryURL());
    }
    void waitIdle() {
        QElapsedTimer t;
        t.start();
        while (engine.isRunning() && t.elapsed() < 60'000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_FALSE(engine.isRunning());
        QCoreApplication::processEvents();
    }
    // What the rail shows: main action, its title, and the readout with its text.
    std::tuple<QString, QString, QString, QString> rail() const {
        // The kind of readout decides which text is compared: figure and routing line during the
        // countdown, stage line during a run, cost label at rest. One tuple then checks the whole
        // rail at once.
        const auto readout = page->readout();
        const QString text = readout == "countdown" ? page->countdownText() + " / " + page->routingLine()
                             : readout == "elapsed"  ? page->stageLine()
                                                     : page->costLabel();
        return {page->mainAction(), page->armTitleText(), readout, text};
    }
};

} // namespace

TEST_F(PageTest, TheRailFollowsTheFuseAndTheRun) {
    using R = std::tuple<QString, QString, QString, QString>;
    page->setFuseEnabled(false);
    EXPECT_EQ(rail(), (R{"arm", "Run All", "cost", "12 tests"}));
    page->setFuseEnabled(true);
    page->setFuseSeconds(7); // shown and run as five seconds
    EXPECT_EQ(rail(), (R{"arm", "Arm 5s", "cost", "12 tests"}));
    // The second choice is the five second one; it is marked although 7 was set.
    EXPECT_EQ(page->lengths()[1].toMap()["selected"], true);

    // Keeps the coming run from finishing before its state has been checked.
    hold = true;
    page->arm();
    // The first number is the seconds left and the second is the fuse's full length.
    EXPECT_EQ(page->fusePhase(), P::burning(5, 5));
    EXPECT_EQ(rail(), (R{"cancel", "Arm 5s", "countdown", "5 / Routing · 5s"}));
    // Arm again while burning changes nothing.
    page->arm();
    timers->advance(5s);
    EXPECT_EQ(page->fusePhase(), P::igniting());
    EXPECT_EQ(rail(), (R{"cancel", "Arm 5s", "countdown", "FULL / Routing · 5s"}));
    // Reaching zero does not start the run. The fuse first holds in its igniting phase, and the
    // engine is still untouched.
    EXPECT_TRUE(runs.isEmpty());

    // The end of the ignite hold starts the run, which resets the fuse.
    timers->advance(280ms);
    ASSERT_TRUE(engine.isRunning());
    EXPECT_EQ(page->fusePhase(), P::idle());
    EXPECT_FALSE(page->fuseStartedAt());
    // The start time is that of the run, not of arming: 5000 ms of fuse plus 280 ms of hold.
    EXPECT_EQ(page->runStartedAt(), t0.addMSecs(5280));
    EXPECT_EQ(rail(), (R{"stop", "Arm 5s", "elapsed", "0 of 12 tests"}));
    // 65 s minus the start at 5.28 s is 59.72 s, cut down to whole seconds. The second argument is
    // invalid here and goes unused, because the start is known.
    EXPECT_EQ(page->elapsedAt(t0.addSecs(65), QDateTime()), "0:59");
    page->arm(); // ignored while running
    page->stop();
    waitIdle();
    // A single entry shows that arming again, once while burning and once while running, queued
    // nothing.
    EXPECT_EQ(runs.size(), 1);
    EXPECT_FALSE(page->runStartedAt());
}

TEST_F(PageTest, FuseOffRunsTheStoredScopeAtOnce) {
    page->setFuseEnabled(false);
    page->setScopeRaw("memory");
    // With the fuse off no timer is involved, so the run starts without advancing the clock.
    page->arm();
    waitIdle();
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0], (QList<K>{K::memoryBandwidth, K::memoryLatency}));
    // A stored scope that names none runs all twelve.
    defaults.setValue("floatingBenchmarkScope", "warp-drive");
    page->arm();
    waitIdle();
    EXPECT_EQ(runs.last().size(), 12);
}

TEST_F(PageTest, CancelLeavingAndARunFromElsewhereEndTheCountdown) {
    // Phase, start time and pending task are checked together. A task left behind would be
    // invisible on the rail but could still start a run later.
    const auto expectAtRest = [this] {
        EXPECT_EQ(page->fusePhase(), P::idle());
        EXPECT_FALSE(page->fuseStartedAt());
        EXPECT_FALSE(page->hasFuseTask());
    };
    page->setShowing(true);
    page->arm();
    timers->advance(2s);
    page->disarm();
    expectAtRest();

    page->arm();
    timers->advance(1s);
    page->setShowing(false);
    expectAtRest();
    // If leaving the page had not dropped the countdown, it would run out during these 20 s and
    // start the suite.
    timers->advance(20s);
    EXPECT_TRUE(runs.isEmpty());

    // The dashboard starts a run of its own while the page counts down: the page shows that run.
    page->setShowing(true);
    page->arm();
    timers->advance(1s);
    // Must come before the run starts, or the short suite could finish before the page is
    // inspected.
    hold = true;
    engine.run({K::memoryBandwidth, K::memoryLatency});
    expectAtRest();
    EXPECT_TRUE(page->isRunning());
    // The chain keeps its four section nodes even though this run holds only memory kinds.
    EXPECT_EQ(page->conduit()->flow().nodes.size(), 4);
    // The countdown that was interrupted must not fire later and add a second run, which the count
    // below confirms.
    timers->advance(20s);
    hold = false;
    waitIdle();
    EXPECT_EQ(runs.size(), 1);
    page->disarm(); // harmless at rest
    expectAtRest();
}

TEST_F(PageTest, TheChainFillsWithTheClockOnlyWhileMotionIsAllowed) {
    page->setFuseSeconds(10);
    EXPECT_FALSE(page->frameClockRunning());
    page->arm();
    EXPECT_TRUE(page->smoothRouting());
    EXPECT_TRUE(page->frameClockRunning());
    timers->advance(4s);
    // Four of ten seconds gives 0.4. The share is computed from the time passed in, so it also
    // moves between the one-second steps.
    EXPECT_DOUBLE_EQ(page->fuseProgress(now()), 0.4);
    page->disarm();
    EXPECT_FALSE(page->frameClockRunning());

    page->setReduceMotion(true);
    page->arm();
    EXPECT_FALSE(page->frameClockRunning());
    timers->advance(4s);
    EXPECT_EQ(page->fusePhase(), P::burning(6, 10));
    // With reduced motion the share follows the countdown's whole seconds: 6 of 10 left means 4 of
    // 10 routed.
    EXPECT_DOUBLE_EQ(page->conduit()->routed(), 0.4);
    // Between the steps nothing moves.
    timers->advance(500ms);
    // A continuous fill would have reached 0.45 by now.
    EXPECT_DOUBLE_EQ(page->conduit()->routed(), 0.4);
    page->disarm();
}

TEST_F(PageTest, HooksKickOpenAndHistory) {
    // A run already going when the page is attached: its start was not seen, so the readout counts from
    // when it was first shown.
    hold = true;
    engine.run({K::memoryBandwidth});
    // A second controller on the same engine, with timers of its own that are never advanced. It
    // shares the fixture's clock.
    FloatingBenchmarkController late(defaults, std::make_unique<ManualFuseTimers>(), [this] { return now(); });
    late.setConditionsSource([](double) { return run(0, {}).conditions; });
    late.setEngine(&engine);
    EXPECT_FALSE(late.runStartedAt());
    // With no known start, the second argument is used as the beginning: 61 s after it reads 1:01.
    EXPECT_EQ(late.elapsedAt(t0.addSecs(61), t0), "1:01");
    QList<std::pair<int, int>> kicks;
    // Connected after attaching, so just the changes from here on are recorded, as pairs of old
    // and new count.
    QObject::connect(&late, &FloatingBenchmarkController::stageResultsCountChanged,
                     [&kicks](int a, int b) { kicks.append({a, b}); });
    hold = false;
    waitIdle();
    EXPECT_EQ(kicks, (QList<std::pair<int, int>>{{0, 1}}));

    // Open: the dashboard first, then its Benchmark section.
    kestrova::core::Navigation appState{{"rig", "benchmark"}};
    QStringList order;
    QObject::connect(page.get(), &FloatingBenchmarkController::showMainRequested, [&] {
        // The section is read at the moment of the signal. Finding "rig" here proves that the
        // dashboard was asked for before the section changed.
        order.append("show:" + appState.selectionName());
    });
    page->setAppState(&appState);
    page->openBenchmark();
    EXPECT_EQ(order, QStringList{"show:rig"});
    EXPECT_EQ(appState.selectionName(), "benchmark");
}

TEST_F(PageTest, AtRestShowsTheSummaryResultsAndHistoryFromTheFile) {
    // Newest first: the 1200 run is the latest and beats the older 1000, which makes it the
    // personal best.
    ASSERT_TRUE(kestrova::benchmark::saveBenchmarkHistory({fullRun(2, 1200), fullRun(1, 1000)},
                                                          kestrova::benchmark::benchmarkHistoryURL()));
    // The file exists but has not been read yet; showing the page is what loads it.
    EXPECT_TRUE(page->sections().isEmpty());
    page->setShowing(true);
    ASSERT_EQ(engine.history().size(), 2);
    EXPECT_EQ(page->sections().size(), 4);
    EXPECT_TRUE(page->showHistory());
    EXPECT_EQ(page->latestCompositeValue().toDouble(), 1200);
    const auto card = page->summaryCard();
    EXPECT_EQ(card["rank"].toMap()["tier"], "Platinum");
    EXPECT_EQ(card["rank"].toMap()["personalBest"], true);
    EXPECT_EQ(card["chips"].toList().size(), 0);
    EXPECT_TRUE(page->liveRows().isEmpty());
    // While the fuse burns the rows show the previous run's figures, none live.
    page->arm();
    const auto rows = page->liveRows();
    ASSERT_EQ(rows.size(), 4);
    // The first row is the processor section, whose six kinds all have figures in the stored run.
    EXPECT_EQ(rows[0].toMap()["ran"], 6);
    EXPECT_EQ(rows[0].toMap()["total"], 6);
    EXPECT_EQ(rows[0].toMap()["isLive"], false);
    // The result sections give way to the live rows while the fuse burns and return only at rest.
    EXPECT_TRUE(page->sections().isEmpty());
    page->disarm();
}

// The summary's "already busy" warning quotes the latest sample, not the one the page was shown with.
TEST_F(PageTest, TheBusyWarningFollowsEachSample) {
    // Running totals that only grow, like a system's tick counters. Load is worked out from the
    // difference between two passes. They are atomic so that the reader may run on another thread.
    std::atomic<quint64> used = 0, total = 0;
    kestrova::core::SystemMonitorReaders r;
    // Busy ticks go in the first field and the rest in the last, so the share of the first in the
    // whole is the load.
    r.cpuTicks = [&] { return std::optional(kestrova::platform::CpuTickCounts{used, 0, 0, total - used}); };
    r.coreTicks = [] { return std::optional<std::vector<kestrova::platform::CpuTickCounts>>(); };
    r.sampleProcesses = [](const auto&) { return kestrova::core::ProcessEnumerator::Sample{}; };
    kestrova::core::SystemMonitor loaded(r);
    // Passes the sampled load straight into the conditions, so the warning depends on nothing but
    // the latest sample.
    page->setConditionsSource([](double cpu) {
        kestrova::benchmark::RunConditions c;
        c.preRunCPUPercent = cpu;
        return c;
    });
    page->setMonitor(&loaded);
    page->setShowing(true);
    auto pass = [&](quint64 busy, quint64 all) {
        used += busy;
        total += all;
        // The spy must exist before refresh(), or a pass that finishes inside the call would be
        // missed and the wait would time out.
        QSignalSpy done(&loaded, &kestrova::core::SystemMonitor::passFinished);
        loaded.refresh();
        // A sweep that ends before its continuation is attached finishes the pass inside refresh().
        return !done.isEmpty() || done.wait(10000);
    };
    ASSERT_TRUE(pass(0, 0)); // the first pass has nothing to compare against
    ASSERT_TRUE(pass(77, 100));
    const auto busy = [&] {
        // Keeps only the warning about load, so other warnings cannot affect the comparison.
        return page->summaryCard()["warnings"].toStringList().filter(QStringLiteral("already")).join(QString());
    };
    EXPECT_EQ(busy(), "The computer was already 77% busy");
    // The totals are now 89 busy of 200, but the change since the last pass is 12 of 100. A load
    // of 12% raises no warning, while the earlier 77% did.
    ASSERT_TRUE(pass(12, 100));
    EXPECT_EQ(busy(), "") << "a stale warning stays";
    page->setShowing(false);
}

// The real suite, memory kinds only, from Arm to the settled chain.
TEST(FloatingBenchmarkLive, AMemoryRunOnTheRealEngine) {
    QTemporaryDir dir;
    kestrova::core::UserDefaults defaults{dir.filePath("defaults.json")};
    QFile::remove(kestrova::benchmark::benchmarkHistoryURL());
    kestrova::core::SystemMonitor monitor;
    BenchmarkEngine engine{monitor};
    // The manual timers are never advanced, which works because the fuse is switched off below and
    // arming starts the run at once.
    FloatingBenchmarkController page(defaults, std::make_unique<ManualFuseTimers>(), [] { return QDateTime::currentDateTimeUtc(); });
    // The conditions are fixed, but the results come from real measurements, so the checks below
    // look at counts and states rather than scores.
    page.setConditionsSource([](double) { return run(0, {}).conditions; });
    page.setEngine(&engine);
    page.setScopeRaw("memory");
    page.setFuseEnabled(false);
    page.arm();
    ASSERT_TRUE(page.isRunning());
    EXPECT_EQ(page.stageLine(), "0 of 2 tests");
    QElapsedTimer t;
    t.start();
    while (engine.isRunning() && t.elapsed() < 120'000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_FALSE(engine.isRunning());
    ASSERT_TRUE(engine.latest());
    EXPECT_EQ(engine.latest()->results.size(), 2);
    const auto flow = page.conduit()->flow();
    // The stored scope names one section, so the chain has a single node instead of four.
    ASSERT_EQ(flow.nodes.size(), 1);
    EXPECT_EQ(flow.nodes[0].section, C::memory);
    EXPECT_EQ(flow.nodes[0].state, FlowNodeState::measured);
    EXPECT_EQ(page.sections().size(), 1);
    QFile::remove(kestrova::benchmark::benchmarkHistoryURL());
}
