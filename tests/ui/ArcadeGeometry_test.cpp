/*
 * Checks the pure geometry behind the arcade-style controls: the outline with two cut corners, the
 * panel metrics, and the segmented meter. For the meter, width gives a segment count, the fraction
 * gives how many are lit, and both feed the tone of each segment. The cases concentrate on limits
 * and on NaN, infinite or absent input, which must still give drawable values.
 */
#include "ui/arcade/ArcadeGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kestrova::arcade;

namespace {
const double kNaN = std::numeric_limits<double>::quiet_NaN();
}

TEST(ArcadeShape, CutIsClampedToHalfTheShorterSide) {
    const QRectF r(0, 0, 100, 30);
    // Half of the shorter side, 30, is 15, so a cut of 40 is reduced to 15. A larger one would
    // make the corners overlap.
    EXPECT_DOUBLE_EQ(clampedCut(r, 40), 15);
    EXPECT_DOUBLE_EQ(clampedCut(r, 10), 10);

    const QPainterPath cut = arcadeOutline(r, 40);
    // Start at (left + c, top), then the square top-right corner, the cut bottom-right, square bottom-left.
    ASSERT_GE(cut.elementCount(), 6);
    // The cuts are at the top left and bottom right. With a cut of 15 on a height of 30, the right
    // edge ends at y 15 and the diagonal meets the bottom at x 85.
    EXPECT_EQ(QPointF(cut.elementAt(0)), QPointF(15, 0));
    EXPECT_EQ(QPointF(cut.elementAt(1)), QPointF(100, 0));
    EXPECT_EQ(QPointF(cut.elementAt(2)), QPointF(100, 15));
    EXPECT_EQ(QPointF(cut.elementAt(3)), QPointF(85, 30));
    EXPECT_EQ(QPointF(cut.elementAt(4)), QPointF(0, 30));
    EXPECT_EQ(QPointF(cut.elementAt(5)), QPointF(0, 15));

    EXPECT_EQ(arcadeOutline(r, 0).boundingRect(), r);
    EXPECT_TRUE(arcadeOutline(r, 0).contains(QPointF(0.5, 0.5))); // no corner cut off
    // The cut runs from (10, 0) to (0, 10), so points with x + y below 10 are outside, and (1, 1)
    // sums to 2.
    EXPECT_FALSE(arcadeOutline(r, 10).contains(QPointF(1, 1)));
}

TEST(ArcadeShape, SvgDataClosesTheOutline) {
    // The path returns to its starting point before the Z. The cut of 4 stays below the limit of 5
    // and is used as given.
    EXPECT_EQ(svgPathData(arcadeOutline(QRectF(0, 0, 20, 10), 4)), "M 4 0 L 20 0 L 20 6 L 16 10 L 0 10 L 0 4 L 4 0 Z");
    EXPECT_EQ(svgPathData(QPainterPath()), "");
}

TEST(ArcadePanel, PaddingFollowsDensityUnlessGiven) {
    EXPECT_EQ(panelPadding(kDensityCompact, std::nullopt), 10);
    EXPECT_EQ(panelPadding(kDensityCozy, std::nullopt), 14);
    EXPECT_EQ(panelPadding(kDensityComfortable, std::nullopt), 18);
    // A padding of 0 counts as given and must not fall back to the density's value.
    EXPECT_EQ(panelPadding(kDensityCompact, 0.0), 0);
    EXPECT_EQ(panelPadding(kDensityComfortable, 12.0), 12);
    EXPECT_EQ(panelStyle(true).bracketArm, 15);
    EXPECT_EQ(panelStyle(false).outlineOpacity, 0.3);
}

TEST(SegmentedMeter, SegmentCountFollowsWidthWithinSixToThirtyTwo) {
    // The expected counts fit one segment per 7 of width, rounded down: 100 gives 14 and 48.9
    // gives 6. The result is held within 6 to 32, and an explicit count is taken instead of the
    // width.
    struct Case { double width; std::optional<int> segments; int expected; };
    for (const Case& c : {Case{300, {}, 32}, Case{100, {}, 14}, Case{20, {}, 6}, Case{48.9, {}, 6},
                          Case{224, {}, 32}, Case{0, {}, 6}, Case{300, 10, 10}})
        EXPECT_EQ(meterSegmentCount(c.width, c.segments), c.expected) << c.width;
}

TEST(SegmentedMeter, LitSegmentsRoundUpAndIgnoreBadFractions) {
    // Rounding up lets the smallest load light a segment: 0.001 × 20 is 0.02 and gives 1, 0.51 ×
    // 20 is 10.2 and gives 11. Fractions above 1 stop at 20, but infinity counts as bad input and
    // lights none.
    struct Case { double fraction; int expected; };
    for (const Case& c : {Case{0.001, 1}, Case{0.5, 10}, Case{0.51, 11}, Case{1.7, 20}, Case{1.0, 20},
                          Case{0, 0}, Case{-0.2, 0}, Case{kNaN, 0},
                          Case{std::numeric_limits<double>::infinity(), 0}})
        EXPECT_EQ(meterLitCount(c.fraction, 20), c.expected) << c.fraction;
}

TEST(SegmentedMeter, RedlineTurnsTheTailRed) {
    const int lit = meterLitCount(0.85, 10); // 9 lit
    for (int i = 0; i < 10; ++i) {
        // A redline of 0.8 over 10 segments makes indexes 8 and 9 red. With 9 lit, index 8 is lit
        // red and 9 is unlit red.
        const SegmentTone tone = meterSegmentTone(i, 10, lit, 0.8);
        const SegmentTone expected = i < 8 ? SegmentTone::Lit : i == 8 ? SegmentTone::RedLit : SegmentTone::RedUnlit;
        EXPECT_EQ(tone, expected) << i;
        EXPECT_EQ(meterSegmentTone(i, 10, lit, std::nullopt), i < 9 ? SegmentTone::Lit : SegmentTone::Unlit);
    }
}

TEST(SegmentedMeter, SpacingAndSegmentWidth) {
    EXPECT_EQ(meterSpacing(4), 1.5);
    EXPECT_EQ(meterSpacing(8), 2);
    // Fourteen segments have 13 gaps of 2, so 26 comes off before dividing. In the next case the
    // 31 gaps need more than the whole width, and the minimum of 1 applies.
    EXPECT_DOUBLE_EQ(meterSegmentWidth(100, 14, 2), (100 - 26) / 14.0);
    EXPECT_EQ(meterSegmentWidth(10, 32, 2), 1); // never thinner than a point
}

TEST(SegmentedMeter, PeakMarker) {
    const double w = 200;
    // The marker is 1.5 wide and centred on the peak: 180 − 0.75 is 179.25. It shows only when the
    // peak lies above the current value, and its offset is kept between 0 and 198.5. A NaN value
    // counts as 0, so the peak still shows, while a NaN peak shows nothing.
    EXPECT_DOUBLE_EQ(*meterPeakOffset(0.9, 0.5, w), 0.9 * w - 0.75);
    EXPECT_FALSE(meterPeakOffset(0.3, 0.5, w));
    EXPECT_DOUBLE_EQ(*meterPeakOffset(0.2, 0, w), 0.2 * w - 0.75);
    EXPECT_DOUBLE_EQ(*meterPeakOffset(1.4, 0.5, w), w - 1.5);
    EXPECT_DOUBLE_EQ(*meterPeakOffset(0.001, kNaN, w), 0); // kept inside the bar
    EXPECT_FALSE(meterPeakOffset(kNaN, 0.5, w));
    EXPECT_FALSE(meterPeakOffset(std::nullopt, 0.5, w));
    EXPECT_FALSE(meterPeakOffset(0.9, 1.7, w)); // a full meter never shows it
}
