/*
 * Checks what the summary card says about the latest benchmark run. BenchRunSummary takes an
 * optional run, the conditions for the next one, the history and an optional error, and derives
 * from them a rank, a drift sentence, chips and finally a VerdictCard. Full runs get a rank, while
 * partial runs get a coverage label and chips in its place. The last test fills a VerdictCard by
 * hand to check which blocks it shows.
 */
#include "benchmark_views/BenchRunSummary.h"

#include "BenchmarkFixtures.h"

#include <gtest/gtest.h>

#include "QtPrinters.h"

#include <cmath>

using namespace kestrova::benchmark_views;
using namespace benchfix;
using C = BenchmarkCategory;

namespace {

// Borrows the conditions of a fixture run without results. They carry no warnings of their own, so
// the test that switches on four causes can expect exactly four.
RunConditions cleanPending() {
    RunConditions c = run(0, {}).conditions;
    return c;
}

BenchRunSummary summaryOf(const BenchmarkRun& r, QList<BenchmarkRun> history) {
    // The judged run is put at the front of its own history, so the summary must not compare it
    // with itself. The list is a copy, and the caller's stays as it was.
    history.prepend(r);
    return {r, cleanPending(), history, std::nullopt};
}

} // namespace

TEST(BenchRunSummary, APartialRunIsJudgedAgainstItsOwnCoverageOnly) {
    const auto partial = run(5, allScoring(1050, {C::cpu, C::memory}));
    // A better full run is another coverage; the earlier partial at 1000 is the one compared.
    const auto card = summaryOf(partial, {fullRun(4, 2000), run(3, allScoring(1000, {C::cpu, C::memory}))}).card();
    EXPECT_EQ(card.scopeLabel, QStringLiteral("Processor · Memory"));
    // Two categories are not a full run, so there is no rank, and the label and chips appear.
    EXPECT_FALSE(card.rank);
    EXPECT_EQ(card.chips, (QList<Chip>{{"Clean", Tint::green}}));
    EXPECT_EQ(card.drift, QStringLiteral("5% above this computer's previous best."));
    EXPECT_EQ(card.summary, QStringLiteral("Test CPU · 8 cores · 16 GB"));
    EXPECT_TRUE(card.showsChipsRow());
}

TEST(BenchRunSummary, FullRunsAreRankedAndDrift) {
    struct Case {
        double score;
        bool clean;
        bool personalBest;
        std::optional<QString> drift;
    };
    // Against a best of 1000, 1010 is a personal best although its sentence calls it a match. The
    // 1500 run is not clean: it still gets a rank, but neither the personal best mark nor a drift
    // sentence.
    const Case cases[] = {
        {1010, true, true, QStringLiteral("Matches this computer's best, within noise.")},
        {1050, true, true, QStringLiteral("5% above this computer's previous best.")},
        {950, true, false, QStringLiteral("5% below this computer's best.")},
        {1500, false, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.score);
        const auto latest = fullRun(2, c.score, c.clean);
        const auto summary = summaryOf(latest, {fullRun(1, 1000), fullRun(0, 900)});
        const auto rank = summary.rank();
        ASSERT_TRUE(rank);
        EXPECT_EQ(rank->isPersonalBest, c.personalBest);
        EXPECT_NEAR(rank->value, c.score, 1e-6);
        EXPECT_EQ(rank->id, latest.date);
        EXPECT_EQ(summary.drift(), c.drift);
        const auto card = summary.card();
        EXPECT_TRUE(card.chips.isEmpty()); // the rank stands in for them
        EXPECT_FALSE(card.scopeLabel);
    }
}

TEST(BenchRunSummary, TheFirstRunEverAndNoRun) {
    const auto first = summaryOf(fullRun(0, 1200), {});
    ASSERT_TRUE(first.rank());
    // With nothing earlier to beat, a first run is not called a personal best.
    EXPECT_FALSE(first.rank()->isPersonalBest);
    EXPECT_EQ(first.rank()->tier.title, "Platinum");
    EXPECT_FALSE(first.drift());

    BenchRunSummary none{std::nullopt, cleanPending(), {}, QStringLiteral("Cancelled before any test finished.")};
    const auto card = none.card();
    // The card has a summary line even when no run exists.
    EXPECT_TRUE(card.summary);
    EXPECT_EQ(card.error, QStringLiteral("Cancelled before any test finished."));
    EXPECT_FALSE(card.showsRankBlock());
}

TEST(BenchRunSummary, PendingWarningsAreCutToTwo) {
    auto pending = cleanPending();
    pending.optimisedBuild = false;
    pending.lowPowerMode = true;
    pending.onBattery = true;
    pending.thermalState = QStringLiteral("Critical");
    ASSERT_EQ(pending.warnings().size(), 4);
    const auto card = BenchRunSummary{std::nullopt, pending, {}, std::nullopt}.card();
    // The order of warnings() decides which two survive: here the build and Low Power Mode, while
    // battery and thermal state are cut.
    EXPECT_EQ(card.warnings, pending.warnings().mid(0, 2));
}

TEST(BenchRunSummary, AnUnstableResultGivesAChipOnlyWithoutARank) {
    auto results = allScoring(1000, {C::cpu});
    // 9% is above the 8% limit for a stable result.
    results[0].spread = 0.09;
    EXPECT_EQ(summaryOf(run(0, results), {}).chips(), (QList<Chip>{{"Clean", Tint::green}, {"Unstable", Tint::yellow}}));
    auto full = fullRun(0, 1000);
    full.results[0].spread = 0.09;
    EXPECT_TRUE(summaryOf(full, {}).chips().isEmpty());
}

TEST(VerdictCard, BlocksShownByWhatIsGiven) {
    VerdictCard card;
    EXPECT_FALSE(card.showsSummaryBlock());
    // What counts is whether a value was set, not whether it holds text.
    card.summary = QString();
    EXPECT_TRUE(card.showsSummaryBlock()); // an empty line is still a line
    // The card keeps all three warnings; the cut to two happens when they are read for display.
    card.warnings = {"a", "b", "c"};
    EXPECT_EQ(card.shownWarnings(), (QStringList{"a", "b"}));

    card.drift = QStringLiteral("Matches this computer's best, within noise.");
    // A drift sentence is enough to show this block, even with no rank.
    EXPECT_TRUE(card.showsRankBlock());
    EXPECT_FALSE(card.showsChipsRow());
    card.chips = {{"Clean", Tint::green}};
    EXPECT_TRUE(card.showsChipsRow());
    // Setting a rank hides the chips row although the chips are still there.
    card.rank = VerdictCard::Rank{tierForComposite(1000), 1000, false, QDateTime::currentDateTimeUtc()};
    EXPECT_FALSE(card.showsChipsRow());

    // A copy that differs in its value alone. NaN is unequal to itself, so such a rank doesn't
    // even equal itself.
    auto nan = *card.rank;
    nan.value = std::nan("");
    EXPECT_TRUE(VerdictCard::Rank::equals(*card.rank, *card.rank));
    EXPECT_FALSE(VerdictCard::Rank::equals(nan, nan));
}
