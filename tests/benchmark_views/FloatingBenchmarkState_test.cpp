/*
 * Checks what FloatingBenchmarkState derives from its plain fields, with no engine, timers or
 * event loop. Each case fills in the scope, history, fuse phase or running stage by hand, then
 * reads labels, the flow, the accent and the peak. The derived values are worked out at each read,
 * so a case can change one field and read again on the same object. Small free functions that turn
 * stored settings into scopes, lengths and titles are checked first.
 */
#include "benchmark_views/FloatingBenchmarkState.h"

#include "BenchmarkFixtures.h"

#include <gtest/gtest.h>

#include "QtPrinters.h"

using namespace kestrova::benchmark_views;
using namespace benchfix;
using K = BenchmarkKind;
using C = BenchmarkCategory;
using P = BenchFusePhase;

namespace {

// Takes the duration as a parameter because cost estimates depend on it; the score plays no part
// in them.
BenchmarkResult timed(K kind, double seconds) {
    auto r = scored(kind, 1000);
    r.seconds = seconds;
    return r;
}

} // namespace

// Covers the values that need a fallback as well as the valid ones: 7, 0 and -3 seconds become
// five, and an unknown scope name becomes the full suite.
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
    EXPECT_EQ(armTitle(true, BenchFuseLength::ten, "GPU"), "Arm 10s");
    EXPECT_EQ(armTitle(false, BenchFuseLength::ten, "GPU"), "Run GPU");
}

// 3'600'000 ms is the case that matters: it must read 60:00, with no hours field. The negative
// offset checks that a clock set back gives 0:00 and not a minus sign.
TEST(FloatingBenchmarkState, ElapsedTextNeverCarriesIntoHours) {
    const QDateTime start(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    for (const auto& [ms, text] : std::initializer_list<std::pair<qint64, const char*>>{
             {0, "0:00"}, {59'999, "0:59"}, {60'000, "1:00"}, {3'600'000, "60:00"}, {(75 * 60 + 3) * 1000, "75:03"},
             {-5'000, "0:00"}})
        EXPECT_EQ(elapsedText(start, start.addMSecs(ms)), text) << ms;
}

// Three rules meet here: only a run of the same kinds counts, the newest such run wins, and one
// too short to show as a whole second gives no estimate.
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
    s.scope = BenchmarkScope::memory;
    // Neither graphics run in the history matches the two memory kinds, so just the count is left.
    EXPECT_EQ(s.costLabel(), "2 tests");
    s.scope = BenchmarkScope::everything;
    s.history = {fullRun(2, 1000)};
    EXPECT_EQ(s.costLabel(), "12 tests · ~15s");
}

TEST(FloatingBenchmarkState, StageLineCountsAtLeastOneTest) {
    FloatingBenchmarkState s;
    s.running = true;
    s.stageTotal = 12;
    EXPECT_EQ(s.stageLine(), "0 of 12 tests");
    // The floor of one applies to the total only; the finished count stays 0.
    s.stageTotal = 0;
    EXPECT_EQ(s.stageLine(), "0 of 1 tests");
    EXPECT_EQ(s.stageLabel(), "Spooling…");
    s.currentStage = "Memory latency";
    EXPECT_EQ(s.stageLabel(), "Memory latency");
    // currentStage still holds its text, but a state that is not running has no stage label.
    s.running = false;
    EXPECT_FALSE(s.stageLabel());
}

// The scope is left at its default while the results are those of a memory run. The chain follows
// the scope, so the processor, first in order and without results, is the one shown as measuring.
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
    // Two finished kinds out of the twelve in the scope, not out of the run's stageTotal of 2.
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
    // Six seconds left of ten, so four have burned.
    s.fusePhase = P::burning(6, 10);
    EXPECT_DOUBLE_EQ(s.phaseProgress(), 0.4);
    EXPECT_DOUBLE_EQ(s.flow().routed, 0.4);
    // During ignition the chain is full, whatever the length of the fuse was.
    s.fusePhase = P::igniting();
    EXPECT_EQ(s.flow().routed, 1);
    // Zero left of zero: the share has to be 1, not the result of a division by zero.
    s.fusePhase = P::burning(0, 0);
    EXPECT_EQ(s.phaseProgress(), 1);
}

TEST(FloatingBenchmarkState, ASkippedGraphicsTestLeavesTheAccentCyanAndThePeakAmongItsPeers) {
    auto results = allScoring(1200, {C::cpu, C::memory, C::disk});
    BenchmarkResult skipped;
    skipped.kind = K::gpuCompute;
    skipped.skipReason = "No OpenCL device";
    results.append(skipped);
    FloatingBenchmarkState s;
    s.latest = run(5, results);
    // The peak has four candidates: 1200 and 900 qualify, 2500 covers graphics too, and 1500 is
    // marked as not clean. The result is 1200.
    s.history = {*s.latest, fullRun(4, 2500), run(3, allScoring(900, {C::cpu, C::memory, C::disk})),
                 run(2, allScoring(1500, {C::cpu, C::memory, C::disk}), false)};
    EXPECT_FALSE(s.tierAccent());
    // Only clean runs of the same three categories: not the full run, not the one on battery.
    EXPECT_DOUBLE_EQ(*s.peakComposite(), 1200);
    const auto flow = s.flow();
    ASSERT_EQ(flow.nodes.size(), 4);
    // Skipped still means finished, so the node is measured but empty.
    EXPECT_EQ(flow.nodes[3].state, FlowNodeState::measured);
    EXPECT_EQ(flow.nodes[3].fill, 0);
    EXPECT_NEAR(flow.nodes[0].fill, 0.6, 1e-9);

    // All four categories have scored in this run, which is what lets the tier colour appear until
    // running is set.
    s.latest = fullRun(6, 1200);
    EXPECT_EQ(s.tierAccent(), tierForComposite(1200).color);
    s.running = true;
    EXPECT_FALSE(s.tierAccent());
    EXPECT_FALSE(s.latestComposite());
}
