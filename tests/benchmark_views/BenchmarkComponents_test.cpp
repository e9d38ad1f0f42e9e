/*
 * Checks the functions that turn benchmark data into what the screens show: the set of tests to
 * run, progress text, score colours and bars, result rows, tooltips, tiles, chips and trend
 * sentences. They are called directly with fixture runs, without building a view. Two rules recur:
 * a result that was skipped or is invalid shows no score, and comparisons use just clean runs of
 * the same coverage.
 */
#include "benchmark_views/BenchmarkComponents.h"

#include "BenchmarkFixtures.h"

#include <gtest/gtest.h>

#include "QtPrinters.h"

#include <cmath>
#include <limits>

using namespace kestrova::benchmark_views;
using namespace benchfix;
using C = BenchmarkCategory;
using K = BenchmarkKind;

TEST(BenchmarkArm, AllFourPassTheWholeSuiteAndFewerPassTheirKinds) {
    // An empty set stands for the whole suite here, not for nothing to run. Leaving out one
    // category gives an explicit list of kinds instead.
    EXPECT_TRUE(armKinds({C::cpu, C::memory, C::disk, C::gpu}).isEmpty());
    const auto three = armKinds({C::cpu, C::memory, C::disk});
    EXPECT_EQ(three.size(), 11);
    EXPECT_FALSE(three.contains(K::gpuCompute));
    EXPECT_EQ(armKinds({C::memory}), (QSet<K>{K::memoryBandwidth, K::memoryLatency}));
}

TEST(BenchmarkCharging, StageLineBeforeTheFirstTest) {
    EXPECT_EQ(stageTitle(std::nullopt), "IGNITION");
    EXPECT_EQ(stageTitle(QString()), "IGNITION");
    EXPECT_EQ(stageTitle(QStringLiteral("Memory latency")), "Memory latency");
    EXPECT_EQ(stageCount(0, 12), "0 / 12");
    // A total of 0 is shown as 1, so the line never reads "0 / 0".
    EXPECT_EQ(stageCount(0, 0), "0 / 1");
}

TEST(BenchmarkScores, TintTextAndBarByScore) {
    struct Case {
        std::optional<double> score;
        Tint tint;
        QString text;
        double fraction;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // The bar is the score divided by 2000 and stops at 1: 600 gives 0.3 and 2500 gives 1. The
    // tint follows the unrounded score, so 599.9 reads "600" but is still orange. An infinite
    // score keeps the green tint, yet shows a dash and an empty bar.
    const Case cases[] = {
        {std::nullopt, Tint::secondary, "—", 0}, {599.9, Tint::orange, "600", 0.29995}, {600, Tint::accent, "600", 0.3},
        {1399.9, Tint::accent, "1400", 0.69995},  {1400, Tint::green, "1400", 0.7},      {2500, Tint::green, "2500", 1},
        {inf, Tint::green, "—", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.score.value_or(-1));
        EXPECT_EQ(scoreTint(c.score), c.tint);
        EXPECT_EQ(scoreText(c.score), c.text);
        EXPECT_DOUBLE_EQ(scoreFraction(c.score), c.fraction);
    }
}

TEST(BenchmarkResultRows, SpreadChipStartsAboveEightPercent) {
    // Exactly 8% gets no chip. 8.01% does, although its text rounds back to 8.0%.
    EXPECT_FALSE(resultRowText(scored(K::crypto, 1000, 0.08)).spread);
    EXPECT_EQ(resultRowText(scored(K::crypto, 1000, 0.0801)).spread, QStringLiteral("±8.0%"));
    EXPECT_EQ(resultRowText(scored(K::crypto, 1000, 0.125)).spread, QStringLiteral("±12.5%"));
}

TEST(BenchmarkResultRows, SkippedAndInvalidRows) {
    // A result with nothing but its kind set counts as skipped. Until a reason is given, the
    // description falls back to the general text for that kind and the tooltip to a stock
    // sentence.
    BenchmarkResult skipped;
    skipped.kind = K::gpuCompute;
    const auto s = resultRowText(skipped);
    EXPECT_FALSE(s.measured);
    EXPECT_EQ(s.value, "Skipped");
    EXPECT_EQ(s.description, detail(K::gpuCompute));
    EXPECT_TRUE(s.descriptionSecondary);
    EXPECT_EQ(s.tooltip, "This test did not run.");
    skipped.skipReason = QStringLiteral("No OpenCL device on this computer.");
    EXPECT_EQ(resultRowText(skipped).description, *skipped.skipReason);
    EXPECT_EQ(resultRowText(skipped).tooltip, *skipped.skipReason);

    auto quick = scored(K::crypto, 1000);
    quick.seconds = 0.005; // three passes of under 2 ms each
    const auto q = resultRowText(quick);
    // The test did run, so it counts as measured, but its score of 1000 is withheld: dash, neutral
    // tint and empty bar.
    EXPECT_TRUE(q.measured);
    EXPECT_EQ(q.value, "Invalid");
    EXPECT_EQ(q.score, "—");
    EXPECT_EQ(q.tint, Tint::secondary);
    EXPECT_EQ(q.fraction, 0);
    EXPECT_FALSE(q.descriptionSecondary);
}

TEST(BenchmarkResultRows, TooltipLines) {
    auto latency = scored(K::memoryLatency, 1000, 0.02);
    // Shown with one decimal, so 0.84 reads as 0.8s in the fifth line.
    latency.seconds = 0.84;
    const auto lines = resultTooltip(latency).split(u'\n');
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], title(K::memoryLatency) + ": " + latency.displayValue());
    EXPECT_EQ(lines[1], "Reference machine: 107.0 ns = 1000");
    EXPECT_EQ(lines[2], "Best of 3 timed passes after a discarded warm-up");
    EXPECT_EQ(lines[3], "Spread across passes: 2.0%");
    EXPECT_EQ(lines[4], "Total time in this test: 0.8s");
    EXPECT_EQ(lines[5], "Lower is better");

    const auto random = resultTooltip(scored(K::diskRandomRead, 1000)).split(u'\n');
    EXPECT_EQ(random.size(), 5);
    EXPECT_EQ(random[1], "Reference machine: 39.3K IOPS = 1000");
}

TEST(BenchmarkOutcome, TilesOfAPartialRunWithoutDevice) {
    auto partial = run(0, allScoring(1200, {C::memory, C::disk}));
    // Without a GPU name, the last tile gives the missing device as its reason instead of "Not
    // measured". With one, it shows the name, as the full run at the end does.
    partial.conditions.gpuName.reset();
    const auto tiles = scoreTiles(partial);
    ASSERT_EQ(tiles.size(), 4);
    // The overall score comes from the categories that did run, so a partial run still fills the
    // first tile.
    EXPECT_EQ(tiles[0].value, "1200");
    EXPECT_EQ(tiles[0].detail, "1000 = the reference machine");
    EXPECT_EQ(tiles[1].value, "—");
    EXPECT_EQ(tiles[2].detail, "Not measured");
    EXPECT_EQ(tiles[3].value, "—");
    EXPECT_EQ(tiles[3].detail, "No OpenCL device");
    EXPECT_EQ(scoreTiles(fullRun(0, 1000))[3].detail, "Test GPU");
}

TEST(BenchmarkOutcome, ChipsInTheirOrder) {
    // A full run gets no coverage chip, and the age passed in comes last.
    EXPECT_EQ(resultChips(fullRun(0, 1000), "1 day ago"),
              (QList<Chip>{{"Comparable run", Tint::green}, {"1 day ago", Tint::secondary}}));

    auto results = allScoring(900, {C::cpu});
    // Four flaws are combined to fix the order of the chips: an invalid result, an unstable one, a
    // skipped one and a run that is not clean. The skipped memory test doesn't widen the coverage,
    // which stays "Processor".
    results[0].seconds = 0.001;  // invalid
    results[1].spread = 0.2;     // unstable
    BenchmarkResult skipped;
    skipped.kind = K::memoryBandwidth;
    results.append(skipped);
    const auto flagged = run(0, results, false);
    EXPECT_EQ(resultChips(flagged, "now"), (QList<Chip>{{"Not comparable", Tint::orange},
                                                         {"Processor", Tint::secondary},
                                                         {"Invalid reading ignored", Tint::red},
                                                         {"Unstable timings", Tint::yellow},
                                                         {"1 skipped", Tint::secondary},
                                                         {"now", Tint::secondary}}));
}

TEST(BenchmarkOutcome, PersonalBestNeedsAnEarlierCleanRunOfTheSameCoverage) {
    const auto first = fullRun(0, 1000);
    // The run finds itself in the history, and that doesn't count as an earlier run to beat.
    EXPECT_FALSE(isPersonalBest(first, {first}));
    const auto better = fullRun(1, 1010); // under 2 % still counts as a new best
    EXPECT_TRUE(isPersonalBest(better, {better, first}));
    EXPECT_FALSE(isPersonalBest(fullRun(1, 990), {first}));
    EXPECT_FALSE(isPersonalBest(fullRun(1, 1500, false), {first}));
    // A higher processor-only run is another coverage and does not count.
    const auto cpuOnly = run(-1, allScoring(3000, {C::cpu}));
    EXPECT_TRUE(isPersonalBest(better, {first, cpuOnly}));
    // With nothing but a processor run to compare with, there is no earlier run of the same
    // coverage, so no best.
    EXPECT_FALSE(isPersonalBest(better, {cpuOnly}));
}

TEST(BenchmarkHistory, TrendSentences) {
    struct Case {
        QList<double> oldestFirst;
        QString sentence;
    };
    // The latest run is measured against the best of the others: 1050 against 1100 is 4.5% lower
    // and rounds to 5%. A change of 1% either way is noise, and a single run has nothing to
    // compare with, so its sentence is empty.
    const Case cases[] = {
        {{1000, 1100, 1050}, "The latest run is 5% below this computer's best clean run."},
        {{1000, 1050}, "The latest run is this computer's best, 5% above the previous peak."},
        {{1000, 950}, "The latest run is 5% below this computer's best clean run."},
        {{1000, 1010}, "The latest run matches this computer's best, within noise."},
        {{1000, 990}, "The latest run matches this computer's best, within noise."},
        {{1000}, ""},
    };
    for (const auto& c : cases) {
        QList<BenchmarkRun> runs;
        // Prepending puts the newest run first, the order in which the functions take a history.
        for (qsizetype i = 0; i < c.oldestFirst.size(); ++i) runs.prepend(fullRun(int(i), c.oldestFirst[i]));
        SCOPED_TRACE(c.sentence.toStdString());
        EXPECT_EQ(trendSentence(runs), c.sentence);
        EXPECT_EQ(trendSamples(runs).size(), c.oldestFirst.size());
    }
}

TEST(BenchmarkHistory, OnlyCleanRunsOfTheWidestCoverageMakeTheTrend) {
    const QList<BenchmarkRun> flagged{fullRun(2, 1000, false), fullRun(1, 1100, false)};
    EXPECT_TRUE(trendSamples(flagged).isEmpty());
    EXPECT_EQ(trendSentence(flagged), "");
    // The newest run scores 5000 but covers the processor alone, so it is left out in favour of
    // the two full runs. The samples come back oldest first, the reverse of the input.
    const QList<BenchmarkRun> mixed{run(3, allScoring(5000, {C::cpu})), fullRun(2, 1100), fullRun(1, 1000)};
    const auto samples = trendSamples(mixed);
    ASSERT_EQ(samples.size(), 2);
    EXPECT_NEAR(samples[0], 1000, 1e-6);
    EXPECT_NEAR(samples[1], 1100, 1e-6);
    // For a run that is not clean, the chip shows the warning itself; the fixture's unclean run
    // was on battery.
    EXPECT_EQ(runLineChip(fullRun(0, 1000, false)), (Chip{"Running on battery", Tint::orange}));
    EXPECT_EQ(runLineChip(fullRun(0, 1000)), (Chip{"Clean", Tint::green}));
    EXPECT_EQ(runsChip(1), "1 runs");
}

TEST(BenchmarkTier, BoundsBelongToTheHigherTier) {
    // A bound is the lowest score of its tier, so 499.9 is still Bronze and 500 is Silver. NaN
    // compares false with any bound and ends up at raw 0.
    EXPECT_EQ(tierForComposite(499.9).title, "Bronze");
    EXPECT_EQ(tierForComposite(500).title, "Silver");
    EXPECT_EQ(tierForComposite(1100).title, "Platinum");
    EXPECT_EQ(tierForComposite(2800).raw, 6);
    EXPECT_EQ(tierForComposite(std::nan("")).raw, 0);
}
