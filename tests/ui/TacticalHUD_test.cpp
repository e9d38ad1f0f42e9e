/*
 * Checks the geometry and value rules of the HUD drawing helpers without painting anything. Paths
 * are broken into straight segments or measured by their bounds, while arcs, ticks and marks are
 * compared with points worked out from the dial's centre and radius. Fractions below zero, above
 * one or not a number are tried throughout, since the helpers answer them differently.
 */
#include "ui/TacticalHUD.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kestrova::ui;

namespace {
// Ordered comparisons with NaN are false, so it can slip through a plain range check and needs
// cases of its own.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Straight segments of a path as (from, to) pairs.
std::vector<QLineF> segments(const QPainterPath& p) {
    std::vector<QLineF> out;
    // Starts at 1 because a line element stores only its end point; its start is the element
    // before it.
    for (int i = 1; i < p.elementCount(); ++i)
        if (p.elementAt(i).type == QPainterPath::LineToElement)
            out.emplace_back(QPointF(p.elementAt(i - 1)), QPointF(p.elementAt(i)));
    return out;
}
} // namespace

TEST(HUDBrackets, ArmIsAThirdOfTheShorterSideAtMost) {
    // A third of 30 is 10, less than the 11 asked for, so the arms are 10 long.
    const auto lines = segments(hudBrackets(QRectF(0, 0, 30, 30), 11, 0));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], QLineF(20, 0, 30, 0)); // top-right
    EXPECT_EQ(lines[1], QLineF(30, 0, 30, 10));
    EXPECT_EQ(lines[2], QLineF(0, 20, 0, 30)); // bottom-left
    EXPECT_EQ(lines[3], QLineF(0, 30, 10, 30));
    EXPECT_TRUE(hudBrackets(QRectF(0, 0, 6, 40), 11, 0).isEmpty());
    // The inset of 5 comes off each side: 100 - 2 * 5 = 90.
    EXPECT_EQ(hudBrackets(QRectF(0, 0, 100, 100), 11, 5).boundingRect(), QRectF(5, 5, 90, 90));
}

TEST(HUDGrid, NoLineOnTheEdges) {
    // With a step of 26, the second vertical line would fall at 52, on the right edge, so only the
    // one at 26 is drawn.
    const auto lines = segments(hudGrid(QRectF(0, 0, 52, 30), 26));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], QLineF(0, 26, 52, 26));
    EXPECT_EQ(lines[1], QLineF(26, 0, 26, 30));
    EXPECT_TRUE(hudGrid(QRectF(0, 0, 52, 30), 1).isEmpty());
}

TEST(DialArc, EmptyUnlessPositiveAndCappedAtTheSweep) {
    const QRectF r(0, 0, 60, 40);
    // Infinity gives no arc either, while a finite 1.4 is capped to the full sweep.
    for (double f : {0.0, -0.5, kNaN, std::numeric_limits<double>::infinity()})
        EXPECT_FALSE(dialArc(r, f, kDialStart, kDialSweep)) << f;
    const auto full = dialArc(r, 1.4, kDialStart, kDialSweep);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->sweep, 270);
    EXPECT_EQ(full->radius, 20);
    EXPECT_EQ(QPointF(full->cx, full->cy), QPointF(30, 20));
    EXPECT_DOUBLE_EQ(dialArc(r, 0.5, kDialStart, kDialSweep)->sweep, 135);
}

TEST(DialTicks, ElevenTicksLongAtStartMiddleAndEnd) {
    // Ten divisions need eleven ticks, 27 degrees apart over a sweep of 270; ticks 0, 5 and 10 are
    // the long ones.
    const auto ticks = dialTicks(QRectF(0, 0, 100, 100), kDialStart, kDialSweep, 10, 6, 3);
    ASSERT_EQ(ticks.size(), 11u);
    for (size_t i = 0; i < ticks.size(); ++i) {
        EXPECT_NEAR(ticks[i].length(), i % 5 == 0 ? 6 : 3, 1e-9) << i;
        EXPECT_NEAR(QLineF(QPointF(50, 50), ticks[i].p1()).length(), 50, 1e-9);
    }
    // The first tick starts 45 degrees below the horizontal, about (14.6, 85.4), as y grows
    // downwards.
    EXPECT_NEAR(ticks[0].p1().x(), 50 - 50 / std::sqrt(2.0), 1e-9); // lower left
    EXPECT_NEAR(ticks[0].p1().y(), 50 + 50 / std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(ticks[5].p1().y(), 0, 1e-9); // top
}

TEST(DialMark, NeedleForZeroAndNaNPointsLowerLeft) {
    // Where dialArc returns nothing for these fractions, the mark is still drawn, resting at the
    // start of the dial.
    for (double f : {0.0, kNaN, -1.0}) {
        const QLineF mark = dialMark(QRectF(0, 0, 100, 100), f, kDialStart, kDialSweep, 9);
        EXPECT_NEAR(mark.p1().x(), 50 - 50 / std::sqrt(2.0), 1e-9);
        EXPECT_NEAR(mark.length(), 9, 1e-9);
    }
    const QLineF full = dialMark(QRectF(0, 0, 100, 100), 3, kDialStart, kDialSweep, 9);
    EXPECT_NEAR(full.p1().x(), 50 + 50 / std::sqrt(2.0), 1e-9); // clamped to the end, lower right
}

TEST(TacticalGauge, ValueColourBandsOnlyWithARedline) {
    struct Case { double fraction; GaugeBand withRedline; };
    // Each limit belongs to the band above it: 0.6 is already yellow and 0.85 already red.
    for (const Case& c : {Case{0.599, GaugeBand::tint}, Case{0.6, GaugeBand::yellow}, Case{0.7, GaugeBand::yellow},
                          Case{0.8499, GaugeBand::yellow}, Case{0.85, GaugeBand::red}, Case{1.7, GaugeBand::red},
                          Case{kNaN, GaugeBand::tint}}) {
        EXPECT_EQ(gaugeBand(c.fraction, true), c.withRedline) << c.fraction;
        EXPECT_EQ(gaugeBand(c.fraction, false), GaugeBand::tint) << c.fraction;
    }
}

TEST(TacticalGauge, RedZonePeakAndAccessibleValue) {
    EXPECT_DOUBLE_EQ(*redZoneFraction(0.85), 0.15);
    EXPECT_FALSE(redZoneFraction(1.0));
    EXPECT_FALSE(redZoneFraction(std::nullopt));
    // The peak shows only while it lies above the current value.
    EXPECT_FALSE(gaugeShowsPeak(0.85, 0.8));
    EXPECT_TRUE(gaugeShowsPeak(0.5, 0.8));
    EXPECT_FALSE(gaugeShowsPeak(0.5, kNaN));
    EXPECT_EQ(gaugeAccessibleValue(kNaN), "0.0%");
    EXPECT_EQ(gaugeAccessibleValue(0.4267), "42.7%");
    EXPECT_EQ(gaugeAccessibleValue(1.7), "100.0%");
}

TEST(CellMeter, BarWidth) {
    // A tenth of a unit is raised to 2 so that a tiny value stays visible, but zero and NaN draw
    // no bar.
    EXPECT_EQ(cellMeterWidth(0.001, 100), 2);
    EXPECT_EQ(cellMeterWidth(3, 100), 100);
    EXPECT_EQ(cellMeterWidth(0.5, 100), 50);
    EXPECT_EQ(cellMeterWidth(0, 100), 0);
    EXPECT_EQ(cellMeterWidth(kNaN, 100), 0);
}
