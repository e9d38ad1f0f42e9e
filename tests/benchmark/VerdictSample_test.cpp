/*
 * Compares one benchmark sample with the best of a history and words the result. Sample::verdict
 * picks out the history entries that qualify and returns a direction, a percentage, a new-best
 * flag and the number compared; comparisonSentence turns that into text, or into nothing when
 * there is no direction. The tests cover the 2% noise band first, then the inputs that allow no
 * comparison.
 */
#include "benchmark/VerdictSample.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace kestrova::benchmark;
using Sample = VerdictSample<QList<int>>;

namespace {
// The date also tells samples apart: two with the same date are never compared, so a history needs
// distinct days.
QDateTime day(int d) { return QDateTime(QDate(2026, 12, d), QTime(9, 0), Qt::UTC); }
Sample sample(int d, double value, bool comparable = true, QList<int> coverage = {0}) {
    return Sample{day(d), value, comparable, coverage};
}
} // namespace

TEST(VerdictSample, AgainstABestOf100) {
    const QList<Sample> history{sample(1, 100), sample(2, 60), sample(20, 90)};  // a later sample counts too
    struct Case {
        double value;
        std::optional<VerdictDirection> direction;
        double percent;
        bool newBest;
        const char* sentence;
    };
    // The best is 100, so 101.9 lies within noise and reports 0 percent, while 102 and 98 sit
    // exactly on the edge and count as different. The percentage is a size without a sign, and the
    // sentence rounds it: 12.4 reads as 12%.
    const Case cases[] = {
        {101.9, VerdictDirection::matches, 0, true, "Matches this computer's best, within noise."},
        {102, VerdictDirection::above, 2, false, "2% above this computer's previous best."},
        {98, VerdictDirection::below, 2, false, "2% below this computer's best."},
        {100, VerdictDirection::matches, 0, false, "Matches this computer's best, within noise."},
        {112.4, VerdictDirection::above, 12.4, true, "12% above this computer's previous best."},
    };
    for (const auto& c : cases) {
        const auto me = sample(10, c.value);
        // The list contains the judged sample itself, yet the count stays 3 because it is left
        // out.
        const auto v = Sample::verdict(me, QList<Sample>(history) << me);
        EXPECT_EQ(v.direction, c.direction) << c.value;
        EXPECT_NEAR(v.percent, c.percent, 1e-9) << c.value;
        // Beating 100 by any margin makes a new best, even at 101.9, where the direction says it
        // matches.
        EXPECT_EQ(v.isNewBest, c.newBest || c.value > 100) << c.value;
        EXPECT_EQ(v.comparedCount, 3);
        EXPECT_EQ(Sample::comparisonSentence(thisComputerName(), v), QString::fromUtf8(c.sentence)) << c.value;
    }
}

TEST(VerdictSample, NoComparisonCases) {
    const QList<Sample> clean{sample(1, 100), sample(2, 110)};
    struct Case {
        const char* name;
        Sample me;
        QList<Sample> list;
        qint64 compared;
    };
    // The count covers the usable history even if the judged sample is not usable itself: an
    // incomparable, zero or NaN sample still counts 2. Entries of another coverage, with a zero
    // value or marked not comparable drop out of it.
    const Case cases[] = {
        {"empty list", sample(5, 100), {}, 0},
        {"only itself", sample(5, 100), {sample(5, 100)}, 0},
        {"same date never compared", sample(1, 100), {sample(1, 50)}, 0},
        {"not comparable", sample(5, 100, false), clean, 2},
        {"zero", sample(5, 0), clean, 2},
        {"not a number", sample(5, std::nan("")), clean, 2},
        {"other coverage", sample(5, 100, true, {0, 1}), clean, 0},
        {"history of zero", sample(5, 100), {sample(1, 0)}, 0},
        {"dirty history", sample(5, 100), {sample(1, 90, false)}, 0},
    };
    for (const auto& c : cases) {
        const auto v = Sample::verdict(c.me, c.list);
        EXPECT_EQ(v.direction, std::nullopt) << c.name;
        EXPECT_EQ(v.percent, 0) << c.name;
        EXPECT_FALSE(v.isNewBest) << c.name;
        EXPECT_EQ(v.comparedCount, c.compared) << c.name;
        EXPECT_EQ(Sample::comparisonSentence(thisComputerName(), v), std::nullopt) << c.name;
    }
}
