/*
 * Checks the progress value type and the model of the sweeping band. A determinate progress yields
 * a meter, a count and a spoken value only when its total is positive; otherwise it reads like an
 * indeterminate one. The sweep derives its band width, travel and resting place from the track
 * width.
 */
#include "QtPrinters.h"
#include "ui/ScanProgress.h"

#include <gtest/gtest.h>

using namespace kestrova::ui;

TEST(ScanProgress, Texts) {
    // The count is capped at the total but has no lower limit, so 15 reads as "12 of 12" while -2
    // stays "-2 of 12". The percentage is limited at both ends: 3 / 12 gives 25.0%, -2 gives 0.0%.
    const struct {
        ScanProgress progress;
        bool meter;
        const char* count;  // nullptr: no count text
        const char* spoken;
    } cases[] = {
        {ScanProgress::determinate(3, 12), true, "3 of 12", "25.0%, 3 of 12"},
        {ScanProgress::determinate(15, 12), true, "12 of 12", "100.0%, 12 of 12"},
        {ScanProgress::determinate(-2, 12), true, "-2 of 12", "0.0%, -2 of 12"},
        {ScanProgress::determinate(0, 0), false, nullptr, "Working"},
        {ScanProgress::determinate(4, -1), false, nullptr, "Working"},
        {ScanProgress::indeterminate(), false, nullptr, "Working"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spoken);
        EXPECT_EQ(c.progress.showsMeter(), c.meter);
        if (c.count) EXPECT_EQ(c.progress.countText(), QString::fromLatin1(c.count));
        else EXPECT_EQ(c.progress.countText(), std::nullopt);
        EXPECT_EQ(c.progress.accessibilityValue(), QString::fromLatin1(c.spoken));
    }
    EXPECT_DOUBLE_EQ(ScanProgress::determinate(15, 12).fraction(), 1);
    EXPECT_DOUBLE_EQ(ScanProgress::determinate(-2, 12).fraction(), 0);
}

TEST(ScanProgress, EqualityByCase) {
    EXPECT_EQ(ScanProgress::determinate(1, 2), ScanProgress::determinate(1, 2));
    EXPECT_FALSE(ScanProgress::determinate(1, 2) == ScanProgress::determinate(1, 3));
    EXPECT_EQ(ScanProgress::indeterminate(), ScanProgress());
    // Both read as "Working", yet they remain different values.
    EXPECT_FALSE(ScanProgress::determinate(0, 0) == ScanProgress::indeterminate());
}

TEST(ScanSweep, BandWidthAndResting) {
    ScanSweepModel sweep;
    sweep.setTrackWidth(50);  // narrower than 24 / 0.38
    // 0.38 * 50 is 19, so the minimum of 24 applies.
    EXPECT_DOUBLE_EQ(sweep.bandWidth(), 24);
    sweep.setTrackWidth(190);
    // The band is 72.2 wide. It starts at -72.2, wholly left of the track, and ends at 190, wholly
    // past its right edge.
    EXPECT_DOUBLE_EQ(sweep.bandWidth(), 0.38 * 190);
    EXPECT_DOUBLE_EQ(sweep.startOffset(), -0.38 * 190);
    EXPECT_DOUBLE_EQ(sweep.endOffset(), 190);
    EXPECT_DOUBLE_EQ(sweep.tintOpacity(), 0.75);
    sweep.setStill(true);
    // A still band rests in the middle of the track: (190 - 72.2) / 2 = 58.9.
    EXPECT_DOUBLE_EQ(sweep.restOffset(), (190 - 0.38 * 190) / 2);
    EXPECT_DOUBLE_EQ(sweep.tintOpacity(), 0.35);
}
