/*
 * Checks how the newest value of a series is judged against the mean of its older half: a
 * difference counts as a trend only when it passes a twentieth of the scale. One table drives the
 * cases through a single loop, and a second test pins the word for each direction.
 */
#include "core/TrendDirection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using kestrova::core::TrendDirection;
using kestrova::core::trendDirection;

namespace {

struct Case {
    std::vector<double> values;
    double scale;
    TrendDirection expected;
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

} // namespace

TEST(TrendDirection, Cases) {
    // For {0, 0, 0, 100, 100, 10} the older half has mean 0, so the last value, 10, is above the
    // threshold of 5. Taking a fourth value in would make the mean 25 and turn the answer to
    // falling. A NaN or infinity on either side gives steady.
    const std::vector<Case> cases = {
        {{}, 100, TrendDirection::steady},
        {{50}, 100, TrendDirection::steady},
        {{10, 90}, 0, TrendDirection::steady},           // no scale: nothing to measure against
        {{10, 90}, -1, TrendDirection::steady},
        {{10, 90}, kNaN, TrendDirection::steady},
        {{10, 10, 10, 20}, 100, TrendDirection::rising},  // mean of the older half is 10
        {{10, 10, 10, 30}, 100, TrendDirection::rising},
        {{50, 48}, 100, TrendDirection::steady},
        {{50, 40}, 100, TrendDirection::falling},
        {{30, 30, 28}, 100, TrendDirection::steady},
        {{0, 5}, 100, TrendDirection::steady},            // exactly the threshold is not a trend
        {{0, 5.0001}, 100, TrendDirection::rising},
        {{10, 0}, 100, TrendDirection::falling},
        // n = 5 compares with the first three, n = 6 with the first three as well
        {{0, 0, 0, 100, 10}, 100, TrendDirection::rising},
        {{0, 0, 0, 100, 100, 10}, 100, TrendDirection::rising},
        {{10, kNaN}, 100, TrendDirection::steady},
        {{kInf, 10}, 100, TrendDirection::steady},
        {{10, kInf}, 100, TrendDirection::steady},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.values) + " scale " + std::to_string(c.scale));
        EXPECT_EQ(trendDirection(c.values, c.scale), c.expected);
    }
}

TEST(TrendDirection, Words) {
    EXPECT_EQ(kestrova::core::trendWord(TrendDirection::rising), "rising");
    EXPECT_EQ(kestrova::core::trendWord(TrendDirection::falling), "falling");
    EXPECT_EQ(kestrova::core::trendWord(TrendDirection::steady), "steady");
}
