#include "ui/SparklineGeometry.h"

#include <gtest/gtest.h>

using namespace kestrova::ui;

TEST(Sparkline, Points) {
    const double W = 100, H = 20;
    struct Case {
        QList<double> values;
        std::optional<double> maxValue;
        QList<QPointF> expected;
    };
    const Case cases[] = {
        {{}, {}, {}},
        {{5}, {}, {{0, 10}, {100, 10}}},                     // one value: flat across the middle
        {{0, 0, 0}, {}, {{0, 10}, {50, 10}, {100, 10}}},      // no range: the middle line
        {{0, 50, 100}, 100.0, {{0, 20}, {50, 10}, {100, 0}}}, // bottom-left through the middle to top-right
        {{0, 200}, 100.0, {{0, 20}, {100, -20}}},             // not clamped: one height above the top
        {{-10, 10}, {}, {{0, 20}, {100, 0}}},                 // negative values lower the baseline
        {{4, 8}, {}, {{0, 10}, {100, 0}}},                    // the baseline stays at 0
    };
    for (const Case& c : cases) EXPECT_EQ(sparklinePoints(c.values, W, H, c.maxValue), c.expected) << c.values.size();
}

TEST(Sparkline, AreaNeedsTwoPointsAndClosesAtTheBottom) {
    EXPECT_TRUE(sparklineArea({}, 20).isEmpty());
    const QPainterPath area = sparklineArea(sparklinePoints({5}, 100, 20, std::nullopt), 20);
    EXPECT_EQ(area.boundingRect(), QRectF(0, 10, 100, 10));
    EXPECT_EQ(QPointF(area.elementAt(0)), QPointF(0, 20));
}
