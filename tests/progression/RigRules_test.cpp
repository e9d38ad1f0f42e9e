/*
 * Pins the numeric rules of progression with tables of inputs and expected results: the XP curve
 * behind levels, the score bounds of the tiers, the XP paid for reclaimed and freed bytes, and the
 * achievement catalogue. Rows sit on both sides of a bound, so a shifted comparison fails on a
 * named value. No engine, clock or file takes part; achievements are judged from a RigStats filled
 * in by hand.
 */
#include "progression/RigAchievement.h"
#include "progression/RigLevel.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using namespace kestrova::progression;

namespace {
constexpr quint64 MiB = 1048576;
constexpr quint64 GiB = 1073741824;
} // namespace

TEST(RigLevel, CurveBoundariesFallExactly) {
    struct Case {
        qint64 xp, level, into, span;
    };
    // Level n spans 100·n XP and starts at 50·n·(n-1). For 599 XP, level 3 starts at 300, leaving
    // 299 of 300; at 600, level 4 begins with 0 of 400. Negative XP reads as 0.
    const Case cases[] = {{0, 1, 0, 100},    {99, 1, 99, 100},  {100, 2, 0, 200}, {150, 2, 50, 200},
                          {299, 2, 199, 200}, {300, 3, 0, 300},  {599, 3, 299, 300}, {600, 4, 0, 400},
                          {1000, 5, 0, 500}, {4500, 10, 0, 1000}, {-50, 1, 0, 100}};
    for (const Case& c : cases) {
        EXPECT_EQ(RigLevel::progress(c.xp), (RigLevel::Progress{c.level, c.into, c.span})) << c.xp;
    }
    // Far past any real total the products stay in range instead of wrapping.
    const auto top = RigLevel::progress(std::numeric_limits<qint64>::max());
    EXPECT_GE(top.level, 1);
    EXPECT_GE(top.span, 1);
    EXPECT_GE(top.into, 0);
}

TEST(RigTier, ForCompositeTakesTheHigherTierOnABound) {
    struct Case {
        double score;
        RigTier tier;
    };
    // Lower bounds are inclusive: 799.99 is still silver and 800 is gold. A negative score and NaN
    // both end in bronze.
    const Case cases[] = {{499.999, RigTier::bronze}, {500, RigTier::silver},   {799.99, RigTier::silver},
                          {800, RigTier::gold},       {1100, RigTier::platinum}, {1500, RigTier::diamond},
                          {2799.9, RigTier::champion}, {2800, RigTier::orvel},  {10000, RigTier::orvel},
                          {-1, RigTier::bronze},      {std::nan(""), RigTier::bronze}};
    for (const Case& c : cases) EXPECT_EQ(rigTierForComposite(c.score), c.tier) << c.score;
    // 6 is the highest raw value; its neighbour 7 and -1 give an empty result, not a clamped tier.
    EXPECT_EQ(rigTierFromRaw(6), RigTier::orvel);
    EXPECT_FALSE(rigTierFromRaw(7));
    EXPECT_FALSE(rigTierFromRaw(-1));
    EXPECT_EQ(symbol(RigTier::platinum), "diamond.fill");
    EXPECT_EQ(title(RigTier::orvel), "Orvel");
}

TEST(RigScales, BothScalesFollowTheirTable) {
    struct Case {
        quint64 bytes;
        qint64 reclaim, memory;
    };
    // From 1 MiB on, the rows fit 6 XP per doubling, capped at 60, for reclaimed bytes and 2.5 per
    // doubling, capped at 30, for memory. For 10 MiB, log2 is about 3.32, so 19.9 rounds to 20 and
    // 8.3 to 8. A nonzero amount below 1 MiB pays 1, more than exactly 1 MiB does.
    const Case cases[] = {{0, 0, 0},
                          {1, 1, 1},
                          {MiB - 1, 1, 1},
                          {MiB, 0, 0},
                          {static_cast<quint64>(1.2 * MiB), 2, 1},
                          {2 * MiB, 6, 3},
                          {10 * MiB, 20, 8},
                          {100 * MiB, 40, 17},
                          {512 * MiB, 54, 23},
                          {GiB, 60, 25},
                          {2 * GiB, 60, 28},
                          {4 * GiB, 60, 30},
                          {1024 * GiB, 60, 30},
                          {std::numeric_limits<quint64>::max(), 60, 30}};
    for (const Case& c : cases) {
        EXPECT_EQ(xpForReclaimedBytes(c.bytes), c.reclaim) << c.bytes;
        EXPECT_EQ(xpForFreedMemory(c.bytes), c.memory) << c.bytes;
    }
}

TEST(RigAchievement, CatalogueHoldsEighteenEntriesWorth2325) {
    const auto& all = RigAchievement::catalogue();
    ASSERT_EQ(all.size(), 18);
    qint64 xp = 0;
    int grades[3] = {0, 0, 0};
    QSet<QString> ids;
    for (const auto& a : all) {
        xp += a.xp;
        // The grade's enum value is the index, so a further grade needs a larger array.
        ++grades[static_cast<int>(a.grade)];
        ids.insert(a.id);
        EXPECT_EQ(a.progress(RigStats{}), 0.0) << a.id.toStdString();
        EXPECT_FALSE(a.isEarned(RigStats{})) << a.id.toStdString();
    }
    EXPECT_EQ(xp, 2325);
    EXPECT_EQ(grades[0], 5);
    EXPECT_EQ(grades[1], 7);
    EXPECT_EQ(grades[2], 6);
    EXPECT_EQ(ids.size(), 18);
    EXPECT_EQ(all.front().id, "first-reclaim");
    EXPECT_EQ(all.back().id, "full-sweep");
    EXPECT_EQ(RigAchievement::trackedSections().size(), 20);
    EXPECT_FALSE(RigAchievement::trackedSections().contains("guide"));
}

TEST(RigAchievement, ProgressAndTestsAtTheirThresholds) {
    // The lookup is dereferenced at once, so each id in the table has to exist in the catalogue.
    auto entry = [](const char* id) { return *RigAchievement::find(QString::fromLatin1(id)); };
    struct Case {
        const char* id;
        std::function<void(RigStats&)> set;
        double progress;
        bool earned;
    };
    QSet<QString> everything(RigAchievement::trackedSections().cbegin(), RigAchievement::trackedSections().cend());
    // Progress stays within 0 and 1: 3 of 5 runs give 0.6, a composite of -20 gives 0. Two of 20
    // tracked sections give 0.1, and untracked names add nothing. Streaks go by the best one, so a
    // current streak of 1 takes nothing back.
    const Case cases[] = {
        {"reclaim-1gb", [](RigStats& s) { s.bytesReclaimed = GiB - 1; }, double(GiB - 1) / double(GiB), false},
        {"reclaim-1gb", [](RigStats& s) { s.bytesReclaimed = GiB; }, 1, true},
        {"reclaim-25gb", [](RigStats& s) { s.bytesReclaimed = 26843545600ULL; }, 1, true},
        {"first-benchmark", [](RigStats& s) { s.benchmarkRuns = 3; }, 0, false},
        {"benchmark-5", [](RigStats& s) { s.benchmarkRuns = 3; }, 0.6, false},
        {"ranked", [](RigStats& s) { s.bestComposite = 1099.9; }, 1099.9 / 1100, false},
        {"ranked", [](RigStats& s) { s.bestComposite = 1100; }, 1, true},
        {"ranked", [](RigStats& s) { s.bestComposite = 5000; }, 1, true},
        {"speed-demon", [](RigStats& s) { s.bestComposite = -20; }, 0, false},
        {"cartographer", [&](RigStats& s) { s.sectionsVisited = everything + QSet<QString>{"guide"}; }, 1, true},
        {"cartographer", [](RigStats& s) { s.sectionsVisited = {"guide", "elsewhere"}; }, 0, false},
        {"cartographer", [](RigStats& s) { s.sectionsVisited = {"cpu", "memory"}; }, 0.1, false},
        {"streak-3", [](RigStats& s) { s.bestDayStreak = 14; s.dayStreak = 1; }, 1, true},
        {"streak-14", [](RigStats& s) { s.bestDayStreak = 14; s.dayStreak = 1; }, 1, true},
        {"deep-clean", [](RigStats& s) { s.scanTypesCompleted = {"cache", "storage", "apps"}; }, 0.75, false},
        {"breathing-room", [](RigStats& s) { s.bestMemoryFreed = 4 * GiB; }, 1, true},
    };
    for (const Case& c : cases) {
        RigStats s;
        c.set(s);
        const RigAchievement a = entry(c.id);
        // The tolerance is far below the gap of about 9.3e-10 that one missing byte leaves in a
        // GiB, so that row still differs from 1.
        EXPECT_NEAR(a.progress(s), c.progress, 1e-12) << c.id;
        EXPECT_EQ(a.isEarned(s), c.earned) << c.id;
    }
}
