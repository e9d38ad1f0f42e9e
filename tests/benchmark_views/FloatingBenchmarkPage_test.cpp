/*
 * Drives FloatingBenchmarkState and FloatingBenchmarkController: the state cases set fields by
 * hand and read the derived labels and flows, the page cases arm a fuse, run a suite and read what
 * the page shows. In the page fixture time stands still until a test advances the manual timers,
 * and the page's clock is computed from those same timers, so fuse steps and elapsed texts come
 * out exact. The fixture's engine is real, but its suite runner is a stub that returns fixed
 * scores and can be held mid-run. A test that starts a run pumps the Qt event loop until the
 * engine is idle. The last case leaves the engine's own runner in place and measures memory.
 */
#include "benchmark_views/FloatingBenchmarkPage.h"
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

// The score is fixed at 1000 so that the duration is the one thing that differs between results
// built here.
BenchmarkResult timed(K kind, double seconds) {
    auto r = scored(kind, 1000);
    r.seconds = seconds;
    return r;
}

} // namespace

// Stored settings may hold values no version of the enums knows, so both lookups need a fallback:
// an unknown scope name gives everything, and a fuse length other than 3, 5 or 10 gives five, zero
// and negatives included.
TEST(FloatingBenchmarkState, ScopesLengthsAndTitles) {
    EXPECT_EQ(storedScope("graphics"), BenchmarkScope::graphics);
    EXPECT_EQ(storedScope("warp-drive"), BenchmarkScope::everything);
    EXPECT_EQ(scopeShortName(storedScope("warp-drive")), "All");
    EXPECT_EQ(scopeTooltip(BenchmarkScope::graphics), "Graphics — 1 test");
    EXPECT_EQ(scopeTooltip(BenchmarkScope::memory), "Memory — 2 tests");
    EXPECT_EQ(scopeTooltip(BenchmarkScope::everything), "Full suite — 12 tests");
    EXPECT_EQ(scopeKinds(BenchmarkScope::memory), (QList<K>{K::memoryBandwidth, K::memoryLatency}));
    for (const auto& [stored, length] : std::initializer_list<std::pair<qint64, BenchFuseLength>>{
             {3, BenchFuseLength::three}, {10, BenchFuseLength::ten}, {5, BenchFuseLength::five},
             {7, BenchFuseLength::five}, {0, BenchFuseLength::five}, {-3, BenchFuseLength::five}})
        EXPECT_EQ(fuseLengthFor(stored), length) << stored;
    // The third argument is used only when the fuse is off; with it on, the title names the length
    // instead.
    EXPECT_EQ(armTitle(true, BenchFuseLength::ten, "GPU"), "Arm 10s");
    EXPECT_EQ(armTitle(false, BenchFuseLength::ten, "GPU"), "Run GPU");
}

// Minutes keep counting past 59: (75 * 60 + 3) s is 4503 s and reads 75:03, not 1:15:03. Parts of
// a second are cut off, not rounded, so 59'999 ms is still 0:59, and an end before the start reads
// as zero.
TEST(FloatingBenchmarkState, ElapsedTextNeverCarriesIntoHours) {
    const QDateTime start(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    for (const auto& [ms, text] : std::initializer_list<std::pair<qint64, const char*>>{
             {0, "0:00"}, {59'999, "0:59"}, {60'000, "1:00"}, {3'600'000, "60:00"}, {(75 * 60 + 3) * 1000, "75:03"},
             {-5'000, "0:00"}})
        EXPECT_EQ(elapsedText(start, start.addMSecs(ms)), text) << ms;
}

// The estimate comes from the newest run that covered the same kinds as the scope. Without such a
// run the label is the test count alone.
TEST(FloatingBenchmarkState, CostLabelNamesTheTestsAndTheNewestSameCoverageRun) {
    FloatingBenchmarkState s;
    s.scope = BenchmarkScope::graphics;
    EXPECT_EQ(s.costLabel(), "1 test");
    // Newest first: the graphics-only run of 2.4 s counts, not the full run before it.
    s.history = {run(3, {timed(K::gpuCompute, 2.4)}), fullRun(2, 1000)};
    EXPECT_EQ(s.costLabel(), "1 test · ~2s");
    // The newest graphics-only run took 0.4 s: no estimate, even though an older one took longer.
    s.history = {run(4, {timed(K::gpuCompute, 0.4)}), run(3, {timed(K::gpuCompute, 9)})};
    EXPECT_EQ(s.costLabel(), "1 test");
    // The history still holds graphics-only runs, which say nothing about how long the memory
    // tests take, so no estimate appears.
    s.scope = BenchmarkScope::memory;
    EXPECT_EQ(s.costLabel(), "2 tests");
    s.scope = BenchmarkScope::everything;
    s.history = {fullRun(2, 1000)};
    EXPECT_EQ(s.costLabel(), "12 tests · ~15s");
}

// A running state may be read before its total is known, so a total of 0 is shown as 1. The stage
// label likewise has a placeholder until a stage is named, and has no value once the run is over.
TEST(FloatingBenchmarkState, StageLineCountsAtLeastOneTest) {
    FloatingBenchmarkState s;
    s.running = true;
    s.stageTotal = 12;
    EXPECT_EQ(s.stageLine(), "0 of 12 tests");
    s.stageTotal = 0;
    EXPECT_EQ(s.stageLine(), "0 of 1 tests");
    EXPECT_EQ(s.stageLabel(), "Spooling…");
    s.currentStage = "Memory latency";
    EXPECT_EQ(s.stageLabel(), "Memory latency");
    s.running = false;
    EXPECT_FALSE(s.stageLabel());
}

// The nodes come from the scope, not from what the run covers. With both memory kinds done, the
// first unfinished kind of the full suite is a processor one, so that node is measuring although
// this run will not reach it, and the routed share is 2 of 12.
TEST(FloatingBenchmarkState, AMemoryOnlyRunWhileTheScopeIsEverything) {
    FloatingBenchmarkState s;
    s.running = true;
    s.stageTotal = 2;
    s.stageResults = {scored(K::memoryBandwidth, 1000), scored(K::memoryLatency, 1000)};
    const auto flow = s.flow();
    ASSERT_EQ(flow.nodes.size(), 4);
    EXPECT_EQ(flow.nodes[0].section, C::cpu);
    EXPECT_EQ(flow.nodes[0].state, FlowNodeState::measuring);
    EXPECT_EQ(flow.nodes[0].fill, 0);
    EXPECT_EQ(flow.nodes[1].state, FlowNodeState::measured);
    EXPECT_EQ(flow.nodes[1].fill, 1);
    EXPECT_DOUBLE_EQ(flow.routed, 2.0 / 12.0);
    EXPECT_EQ(chainSummary(flow), "Measuring Processor");
}

TEST(FloatingBenchmarkState, FlowByStateAndTheFuseShare) {
    FloatingBenchmarkState s;
    s.scope = BenchmarkScope::storage;
    // At rest with nothing measured: the scope's one section, queued.
    auto flow = s.flow();
    ASSERT_EQ(flow.nodes.size(), 1);
    EXPECT_EQ(flow.nodes[0].state, FlowNodeState::queued);
    EXPECT_FALSE(flow.isFlowing);
    // The fuse's share divides as a real number: 4 s into 10 is 0.4.
    s.scope = BenchmarkScope::everything;
    // The first argument is the seconds left and the second the length, so the share is (10 - 6) /
    // 10.
    s.fusePhase = P::burning(6, 10);
    EXPECT_DOUBLE_EQ(s.phaseProgress(), 0.4);
    EXPECT_DOUBLE_EQ(s.flow().routed, 0.4);
    s.fusePhase = P::igniting();
    EXPECT_EQ(s.flow().routed, 1);
    // A fuse of length zero counts as fully burned, which keeps the share from being 0 / 0.
    s.fusePhase = P::burning(0, 0);
    EXPECT_EQ(s.phaseProgress(), 1);
}

// A skipped test is present in the results but adds no score. The run is therefore compared with
// runs that scored the same three categories, and it gets no tier accent.
TEST(FloatingBenchmarkState, ASkippedGraphicsTestLeavesTheAccentCyanAndThePeakAmongItsPeers) {
    auto results = allScoring(1200, {C::cpu, C::memory, C::disk});
    BenchmarkResult skipped;
    skipped.kind = K::gpuCompute;
    skipped.skipReason = "No OpenCL device";
    results.append(skipped);
    FloatingBenchmarkState s;
    s.latest = run(5, results);
    s.history = {*s.latest, fullRun(4, 2500), run(3, allScoring(900, {C::cpu, C::memory, C::disk})),
                 run(2, allScoring(1500, {C::cpu, C::memory, C::disk}), false)};
    EXPECT_FALSE(s.tierAccent());
    // Only clean runs of the same three categories: not the full run, not the one on battery.
    EXPECT_DOUBLE_EQ(*s.peakComposite(), 1200);
    // The skipped kind counts as finished, so its node is measured with nothing in it. The
    // processor node is filled by score: 1200 against a full mark of 2000 is 0.6.
    const auto flow = s.flow();
    ASSERT_EQ(flow.nodes.size(), 4);
    EXPECT_EQ(flow.nodes[3].state, FlowNodeState::measured);
    EXPECT_EQ(flow.nodes[3].fill, 0);
    EXPECT_NEAR(flow.nodes[0].fill, 0.6, 1e-9);

    // The same composite of 1200, now with all categories scored, does get its tier's colour.
    // Starting a run then hides both the accent and the latest composite, though latest is still
    // set.
    s.latest = fullRun(6, 1200);
    EXPECT_EQ(s.tierAccent(), tierForComposite(1200).color);
    s.running = true;
    EXPECT_FALSE(s.tierAccent());
    EXPECT_FALSE(s.latestComposite());
}

namespace {

// Member order matters: page is declared after engine, defaults and monitor, so it is destroyed
// before the objects it refers to.
struct PageTest : ::testing::Test {
    QTemporaryDir dir;
    kestrova::core::UserDefaults defaults{dir.filePath("defaults.json")};
    kestrova::core::SystemMonitor monitor;
    BenchmarkEngine engine{monitor};
    // Owned by the page once SetUp has handed it over. The raw pointer stays here so that tests
    // can advance it, and is valid only as long as the page lives.
    ManualFuseTimers* timers = new ManualFuseTimers;
    QDateTime t0 = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    std::unique_ptr<FloatingBenchmarkController> page;
    // One entry for each suite started, holding the kinds asked for. The runner appends without a
    // lock, so read it only while no run is going.
    QList<QList<K>> runs;
    // Set by the test and polled by the runner during a run, hence atomic. While true, the runner
    // stays in front of its next kind until the run is cancelled.
    std::atomic<bool> hold = false;

    // The wall clock handed to the page, derived from the fuse timers so that the two cannot drift
    // apart: after advance(5s) it reads 09:00:05.
    QDateTime now() const { return t0.addMSecs(timers->now.count()); }

    void SetUp() override {
        // The history path takes no account of the temporary directory, so a file left by another
        // test would show up here as earlier runs.
        QFile::remove(kestrova::benchmark::benchmarkHistoryURL());
        engine.setGpuNameSource([] { return std::optional<QString>(); });
        // Stands in for the measuring code. It has to run off the test's thread, since tests set
        // hold, start a run and only later clear hold or cancel.
        engine.setSuiteRunner([this](const QList<K>& kinds, std::int64_t, const BenchmarkCancellation& c, const BenchmarkProgress& p) {
            runs.append(kinds);
            QList<BenchmarkResult> out;
            for (qsizetype i = 0; i < kinds.size(); ++i) {
                while (hold && !c.cancelled()) QThread::msleep(2);
                // Checked after the wait, so a run cancelled while held returns what it had so far
                // and does not score one more kind.
                if (c.cancelled()) break;
                out.append(scored(kinds[i], 1000));
                p(title(kinds[i]), out.last(), i + 1, kinds.size());
            }
            return out;
        });
        page = std::make_unique<FloatingBenchmarkController>(defaults, std::unique_ptr<FuseTimerSource>(timers),
                                                             [this] { return now(); });
        // Fixed conditions keep the load and power state of the computer running the tests out of
        // the results. They are set before the engine is attached.
        page->setConditionsSource([](double) { return run(0, {}).conditions; });
        page->setEngine(&engine);
    }
    // The runner uses members of this fixture, so no run may still be going when they are
    // destroyed. The history file is removed after the wait, so that anything written while a run
    // ends goes too.
    void TearDown() override {
        hold = false;
        engine.cancelRun();
        waitIdle();
        QFile::remove(kestrova::benchmark::benchmarkHistoryURL());
    }
    // Pumps events for at most 60 s. The ASSERT leaves only this helper, not the calling test. The
    // last processEvents() delivers what was still queued when the engine turned idle.
    void waitIdle() {
        QElapsedTimer t;
        t.start();
        while (engine.isRunning() && t.elapsed() < 60'000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_FALSE(engine.isRunning());
        QCoreApplication::processEvents();
    }
    // What the rail shows: main action, its title, and the readout with its text.
    std::tuple<QString, QString, QString, QString> rail() const {
        // The readout decides which text is visible, so the tuple holds just that one. A countdown
        // joins its figure and routing line, as in "5 / Routing · 5s".
        const auto readout = page->readout();
        const QString text = readout == "countdown" ? page->countdownText() + " / " + page->routingLine()
                             : readout == "elapsed"  ? page->stageLine()
                                                     : page->costLabel();
        return {page->mainAction(), page->armTitleText(), readout, text};
    }
};

} // namespace

// Walks the rail through its states in order: at rest, burning, the ignite hold and running. The
// runner is held so that the running state lasts long enough to be read.
TEST_F(PageTest, TheRailFollowsTheFuseAndTheRun) {
    using R = std::tuple<QString, QString, QString, QString>;
    page->setFuseEnabled(false);
    EXPECT_EQ(rail(), (R{"arm", "Run All", "cost", "12 tests"}));
    page->setFuseEnabled(true);
    page->setFuseSeconds(7); // shown and run as five seconds
    EXPECT_EQ(rail(), (R{"arm", "Arm 5s", "cost", "12 tests"}));
    // The second of the offered lengths is five, which must appear selected even though 7 is what
    // was stored.
    EXPECT_EQ(page->lengths()[1].toMap()["selected"], true);

    hold = true;
    page->arm();
    EXPECT_EQ(page->fusePhase(), P::burning(5, 5));
    EXPECT_EQ(rail(), (R{"cancel", "Arm 5s", "countdown", "5 / Routing · 5s"}));
    // Arm again while burning changes nothing.
    page->arm();
    // Five seconds from the first arm() finish the fuse. Had the second arm() restarted or
    // lengthened it, the phase would still be burning.
    timers->advance(5s);
    EXPECT_EQ(page->fusePhase(), P::igniting());
    EXPECT_EQ(rail(), (R{"cancel", "Arm 5s", "countdown", "FULL / Routing · 5s"}));
    EXPECT_TRUE(runs.isEmpty());

    // The end of the ignite hold starts the run, which resets the fuse.
    timers->advance(280ms);
    ASSERT_TRUE(engine.isRunning());
    EXPECT_EQ(page->fusePhase(), P::idle());
    EXPECT_FALSE(page->fuseStartedAt());
    // The run begins when the hold ends, not when the fuse was armed: 5000 ms of fuse and 280 ms
    // of hold.
    EXPECT_EQ(page->runStartedAt(), t0.addMSecs(5280));
    EXPECT_EQ(rail(), (R{"stop", "Arm 5s", "elapsed", "0 of 12 tests"}));
    // 65 s minus the 5.28 s start leaves 59.72 s, cut to 0:59. The second argument can be empty
    // because the start of the run is known.
    EXPECT_EQ(page->elapsedAt(t0.addSecs(65), QDateTime()), "0:59");
    page->arm(); // ignored while running
    // The runner is still held, so only the cancellation can end this run. The single entry in
    // runs shows that the arm() before it started nothing.
    page->stop();
    waitIdle();
    EXPECT_EQ(runs.size(), 1);
    EXPECT_FALSE(page->runStartedAt());
}

// With the fuse off arm() goes straight to the engine, and no timer has to be advanced.
TEST_F(PageTest, FuseOffRunsTheStoredScopeAtOnce) {
    page->setFuseEnabled(false);
    page->setScopeRaw("memory");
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

// Three ways out of a burning fuse: disarm(), hiding the page, and a run started on the engine by
// someone else. Each must also drop the pending fuse task, or the fuse would start a run later.
TEST_F(PageTest, CancelLeavingAndARunFromElsewhereEndTheCountdown) {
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
    // Longer than the longest fuse of 10 s with its 280 ms hold, so a task left behind would have
    // started a run by now.
    timers->advance(20s);
    EXPECT_TRUE(runs.isEmpty());

    // The dashboard starts a run of its own while the page counts down: the page shows that run.
    page->setShowing(true);
    page->arm();
    timers->advance(1s);
    hold = true;
    engine.run({K::memoryBandwidth, K::memoryLatency});
    // Checked before any events are processed: the countdown has to end within the engine's run()
    // call itself.
    expectAtRest();
    EXPECT_TRUE(page->isRunning());
    // The run covers memory only, but the chain still shows the four sections of the page's own
    // scope.
    EXPECT_EQ(page->conduit()->flow().nodes.size(), 4);
    timers->advance(20s);
    hold = false;
    waitIdle();
    // The one entry is the run started on the engine. A surviving fuse would have tried to add a
    // second.
    EXPECT_EQ(runs.size(), 1);
    page->disarm(); // harmless at rest
    expectAtRest();
}

// Two ways to move the chain: with motion allowed, progress is read from the clock on each frame;
// with reduced motion the frame clock stays off and the chain moves in whole-second steps.
TEST_F(PageTest, TheChainFillsWithTheClockOnlyWhileMotionIsAllowed) {
    page->setFuseSeconds(10);
    EXPECT_FALSE(page->frameClockRunning());
    page->arm();
    EXPECT_TRUE(page->smoothRouting());
    EXPECT_TRUE(page->frameClockRunning());
    timers->advance(4s);
    // Read from the clock: 4 s of 10.
    EXPECT_DOUBLE_EQ(page->fuseProgress(now()), 0.4);
    page->disarm();
    EXPECT_FALSE(page->frameClockRunning());

    page->setReduceMotion(true);
    page->arm();
    EXPECT_FALSE(page->frameClockRunning());
    timers->advance(4s);
    EXPECT_EQ(page->fusePhase(), P::burning(6, 10));
    EXPECT_DOUBLE_EQ(page->conduit()->routed(), 0.4);
    // Between the steps nothing moves.
    timers->advance(500ms);
    // At 4.5 s the clock would give 0.45, but the stepped value stays at (10 - 6) / 10 until the
    // next whole second.
    EXPECT_DOUBLE_EQ(page->conduit()->routed(), 0.4);
    page->disarm();
}

TEST_F(PageTest, HooksKickOpenAndHistory) {
    // A run already going when the page is attached: its start was not seen, so the readout counts from
    // when it was first shown.
    hold = true;
    engine.run({K::memoryBandwidth});
    // A second page on the same engine, attached after the run began. Its fuse timers are never
    // advanced, and its clock reads the fixture's.
    FloatingBenchmarkController late(defaults, std::make_unique<ManualFuseTimers>(), [this] { return now(); });
    late.setConditionsSource([](double) { return run(0, {}).conditions; });
    late.setEngine(&engine);
    EXPECT_FALSE(late.runStartedAt());
    // With no known start, the second argument, the moment the page was shown, takes its place: 61
    // s later reads 1:01.
    EXPECT_EQ(late.elapsedAt(t0.addSecs(61), t0), "1:01");
    QList<std::pair<int, int>> kicks;
    QObject::connect(&late, &FloatingBenchmarkController::stageResultsCountChanged,
                     [&kicks](int a, int b) { kicks.append({a, b}); });
    hold = false;
    waitIdle();
    // The signal carries the old and new result counts, so the single kind gives one step from 0
    // to 1.
    EXPECT_EQ(kicks, (QList<std::pair<int, int>>{{0, 1}}));

    // Open: the dashboard first, then its Benchmark section.
    kestrova::core::Navigation appState{{"rig", "benchmark"}};
    QStringList order;
    // Records the selection at the moment of the signal. Seeing "rig" there and "benchmark"
    // afterwards proves that the window is asked for before the section changes.
    QObject::connect(page.get(), &FloatingBenchmarkController::showMainRequested, [&] {
        order.append("show:" + appState.selectionName());
    });
    page->setAppState(&appState);
    page->openBenchmark();
    EXPECT_EQ(order, QStringList{"show:rig"});
    EXPECT_EQ(appState.selectionName(), "benchmark");
}

// The history file is read when the page is shown, which is why it is saved first and the sections
// are empty until then. The newest run comes first in the list.
TEST_F(PageTest, AtRestShowsTheSummaryResultsAndHistoryFromTheFile) {
    ASSERT_TRUE(kestrova::benchmark::saveBenchmarkHistory({fullRun(2, 1200), fullRun(1, 1000)},
                                                          kestrova::benchmark::benchmarkHistoryURL()));
    EXPECT_TRUE(page->sections().isEmpty());
    page->setShowing(true);
    ASSERT_EQ(engine.history().size(), 2);
    EXPECT_EQ(page->sections().size(), 4);
    EXPECT_TRUE(page->showHistory());
    EXPECT_EQ(page->latestCompositeValue().toDouble(), 1200);
    const auto card = page->summaryCard();
    EXPECT_EQ(card["rank"].toMap()["tier"], "Platinum");
    // 1200 beats the 1000 of the only earlier run.
    EXPECT_EQ(card["rank"].toMap()["personalBest"], true);
    EXPECT_EQ(card["chips"].toList().size(), 0);
    EXPECT_TRUE(page->liveRows().isEmpty());
    // While the fuse burns the rows show the previous run's figures, none live.
    page->arm();
    const auto rows = page->liveRows();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].toMap()["ran"], 6);
    EXPECT_EQ(rows[0].toMap()["total"], 6);
    EXPECT_EQ(rows[0].toMap()["isLive"], false);
    EXPECT_TRUE(page->sections().isEmpty());
    page->disarm();
}

// The summary's "already busy" warning quotes the latest sample, not the one the page was shown with.
TEST_F(PageTest, TheBusyWarningFollowsEachSample) {
    std::atomic<quint64> used = 0, total = 0;
    kestrova::core::SystemMonitorReaders r;
    // The counters are running totals, busy ticks first and the rest last, so a load figure comes
    // from the difference between two passes.
    r.cpuTicks = [&] { return std::optional(kestrova::platform::CpuTickCounts{used, 0, 0, total - used}); };
    r.coreTicks = [] { return std::optional<std::vector<kestrova::platform::CpuTickCounts>>(); };
    r.sampleProcesses = [](const auto&) { return kestrova::core::ProcessEnumerator::Sample{}; };
    kestrova::core::SystemMonitor loaded(r);
    page->setConditionsSource([](double cpu) {
        kestrova::benchmark::RunConditions c;
        c.preRunCPUPercent = cpu;
        return c;
    });
    page->setMonitor(&loaded);
    page->setShowing(true);
    // Adds one interval of ticks and waits for the monitor to finish sampling it. The spy is made
    // before refresh(), because the signal can be sent during that call.
    auto pass = [&](quint64 busy, quint64 all) {
        used += busy;
        total += all;
        QSignalSpy done(&loaded, &kestrova::core::SystemMonitor::passFinished);
        loaded.refresh();
        // A sweep that ends before its continuation is attached finishes the pass inside refresh().
        return !done.isEmpty() || done.wait(10000);
    };
    ASSERT_TRUE(pass(0, 0)); // the first pass has nothing to compare against
    ASSERT_TRUE(pass(77, 100));
    const auto busy = [&] {
        return page->summaryCard()["warnings"].toStringList().filter(QStringLiteral("already")).join(QString());
    };
    EXPECT_EQ(busy(), "The computer was already 77% busy");
    // This interval alone is 12 busy of 100. Measured from the start it would be 89 of 200, so the
    // cleared warning also shows that only the newest interval counts.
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
    FloatingBenchmarkController page(defaults, std::make_unique<ManualFuseTimers>(), [] { return QDateTime::currentDateTimeUtc(); });
    page.setConditionsSource([](double) { return run(0, {}).conditions; });
    page.setEngine(&engine);
    page.setScopeRaw("memory");
    page.setFuseEnabled(false);
    page.arm();
    ASSERT_TRUE(page.isRunning());
    // Read right after arm(), before the event loop has had a turn.
    EXPECT_EQ(page.stageLine(), "0 of 2 tests");
    QElapsedTimer t;
    t.start();
    while (engine.isRunning() && t.elapsed() < 120'000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_FALSE(engine.isRunning());
    ASSERT_TRUE(engine.latest());
    EXPECT_EQ(engine.latest()->results.size(), 2);
    // The scope is memory, so unlike a memory run under the full scope the chain has just that one
    // section.
    const auto flow = page.conduit()->flow();
    ASSERT_EQ(flow.nodes.size(), 1);
    EXPECT_EQ(flow.nodes[0].section, C::memory);
    EXPECT_EQ(flow.nodes[0].state, FlowNodeState::measured);
    EXPECT_EQ(page.sections().size(), 1);
    QFile::remove(kestrova::benchmark::benchmarkHistoryURL());
}
