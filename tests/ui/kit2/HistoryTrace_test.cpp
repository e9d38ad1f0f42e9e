/*
 * Checks how a series of optional bucket values turns into a drawn trace and a spoken summary.
 * Neighbouring finite values form a run with a line and an area, a value alone becomes a dot, and
 * gaps count neither in the drawing nor in the average. The free functions are tested with plain
 * numbers first, then the model is driven through its setters with QVariant buckets.
 */
#include "QtPrinters.h"
#include "ui/HistoryTraceModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kestrova::ui;

namespace {
constexpr auto none = std::nullopt;
}

TEST(HistoryTrace, GapsSplitRunsAndLoneBucketsBecomeDots) {
    const std::vector<std::optional<double>> buckets = {none, 10, none, 20, 30};
    // Five slots over a width of 100 stand 25 apart, and y is 50 - value / 100 * 50, so the 10 in
    // slot 1 lands on (25, 45).
    const auto layout = layoutHistoryTrace(buckets, 100, {}, QSizeF(100, 50));
    ASSERT_EQ(layout.dots.size(), 1);
    EXPECT_EQ(layout.dots[0], QPointF(25, 45));
    // One area and one line over slots 3 and 4; the last slot is on the right edge.
    EXPECT_EQ(layout.line.svg(), "M 75.00 40.00 L 100.00 35.00");
    EXPECT_EQ(layout.area.svg(), "M 75.00 40.00 L 100.00 35.00 L 100.00 50.00 L 75.00 50.00 Z");
    // The average divides by the recorded buckets only: (10 + 20 + 30) / 3 = 20, not 60 / 5.
    EXPECT_EQ(historyTraceAccessibleValue(buckets, "No data"), "average 20.0%, peak 30.0%");
}

TEST(HistoryTrace, BrokenBucketsBreakRunsLikeGaps) {
    const double inf = std::numeric_limits<double>::infinity();
    // Run points hold the slot index and the raw value, not pixels. The runs here cover slots 0 to
    // 1, 3, and 5 to 6, so a break never shifts the later indexes.
    const auto runs = historyTraceRuns({1, 2, inf, 3, std::nan(""), 4, 5});
    ASSERT_EQ(runs.size(), 3);
    EXPECT_EQ(runs[1], (QList<QPointF>{{3, 3}}));
    EXPECT_EQ(runs[2].first(), QPointF(5, 4));
    EXPECT_EQ(historyTraceAccessibleValue({10, inf, 30}, "No data"), "average 20.0%, peak 30.0%");
}

TEST(HistoryTrace, FractionsPinToTheEdges) {
    EXPECT_DOUBLE_EQ(historyTraceFraction(150, 100), 1);
    EXPECT_DOUBLE_EQ(historyTraceFraction(-5, 100), 0);
    EXPECT_DOUBLE_EQ(historyTraceFraction(0.4, 1), 0.4);    // a ceiling of 1 or less means fractions
    EXPECT_DOUBLE_EQ(historyTraceFraction(0.4, 0.5), 0.4);
    EXPECT_DOUBLE_EQ(historyTraceFraction(std::nan(""), 100), 0);

    const auto layout = layoutHistoryTrace({150}, 100, {80, 120}, QSizeF(100, 50));
    EXPECT_EQ(layout.dots, (QList<QPointF>{{0, 0}}));  // a lone bucket on the left edge, pinned to the top
    // Guides use the same scale and pinning as values: 80 gives 50 - 40 = 10, and 120 stops at the
    // top edge.
    EXPECT_EQ(layout.guideYs, (QList<double>{10, 0}));
}

TEST(HistoryTrace, NothingRecordedShowsThePlaceholder) {
    HistoryTraceModel model;
    model.setPlaceholder("Not recorded yet");
    model.setWidth(100);
    model.setHeight(40);
    // An invalid QVariant and a null one both count as an empty bucket.
    model.setBuckets({QVariant(), QVariant::fromValue(nullptr)});
    EXPECT_FALSE(model.hasValues());
    EXPECT_TRUE(model.linePath().isEmpty());
    EXPECT_TRUE(model.dots().isEmpty());
    EXPECT_EQ(model.accessibleValue(), "Not recorded yet");
    EXPECT_EQ(model.accessibleName(), "Trend");

    model.setBuckets({QVariant(), 12.5, 40.5});
    EXPECT_TRUE(model.hasValues());
    EXPECT_EQ(model.accessibleValue(), "average 26.5%, peak 40.5%");
}
