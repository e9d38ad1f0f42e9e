/*
 * Pins the words, symbol name and tint of each reclaim rank to literal values, so a change of
 * wording shows up as a failed test. One table row per rank feeds a single loop, and the last two
 * checks cover the order of the ranks.
 */
#include "core/ReclaimRank.h"

#include <gtest/gtest.h>

#include <QVariant>
#include <algorithm>

using namespace kestrova::core;

TEST(ReclaimGrades, EachRankHasItsFixedVocabulary) {
    struct Row {
        ReclaimRank rank;
        const char *label, *symbol, *tint, *explanation;
    };
    const Row rows[] = {
        {ReclaimRank::rebuilds, "Rebuilds", "arrow.triangle.2.circlepath", "green",
         "Derived data. The app makes it again automatically and nothing is lost."},
        {ReclaimRank::rebuildsSlowly, "Slow to rebuild", "clock.arrow.circlepath", "yellow",
         "Comes back on its own, but by re-downloading or recompiling — expect a slow next run."},
        {ReclaimRank::holdsState, "Holds state", "exclamationmark.triangle.fill", "orange",
         "Holds real state. Deleting it can sign you out, lose offline data, or break the app."},
        {ReclaimRank::protected_, "Protected", "lock.shield.fill", "red",
         "Your own files — documents, photos, bookmarks, logins. Kestrova refuses to delete these."},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(reclaimRankLabel(r.rank), QString::fromUtf8(r.label));
        EXPECT_EQ(reclaimRankSymbol(r.rank), QString::fromUtf8(r.symbol));
        // The tint is compared through the text QVariant converts it to, so this check depends on
        // that conversion yielding the names in the table, such as green.
        EXPECT_EQ(QVariant::fromValue(reclaimRankTint(r.rank)).toString(), QString::fromUtf8(r.tint));
        EXPECT_EQ(reclaimRankExplanation(r.rank), QString::fromUtf8(r.explanation));
    }
    // Ranks compare by how much a deletion can cost, so the maximum of two verdicts is the more
    // cautious one.
    EXPECT_EQ(std::max(ReclaimRank::holdsState, ReclaimRank::rebuildsSlowly), ReclaimRank::holdsState);
    EXPECT_TRUE(std::is_sorted(allReclaimRanks.begin(), allReclaimRanks.end()));
}
