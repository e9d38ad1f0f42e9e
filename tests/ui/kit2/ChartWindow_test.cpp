/*
 * These tests fix the wording around a chart's time window: durations in words, the span label,
 * the note about missing data and the stored names. The functions under test are free functions
 * that keep no state here, so each case stands alone.
 */
#include "QtPrinters.h"
#include "ui/ChartWindow.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kestrova::ui;

TEST(ChartWindow, DurationWording) {
    // Up to 90 seconds the unrounded value picks the unit: 89.6 reads "90 seconds", but 90 is 1.5
    // minutes and reads "2 minutes". Further up the rounded value decides: 3,570 is 59.5 minutes,
    // which rounds to 60 and becomes "1 hour".
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {std::nan(""), "moment"}, {-5, "moment"},         {0.99, "moment"},       {1, "1 second"},
        {1.4, "1 second"},        {89.4, "89 seconds"},   {89.6, "90 seconds"},   {90, "2 minutes"},
        {3'569, "59 minutes"},    {3'570, "1 hour"},      {47 * 3600.0, "47 hours"},
        {86'400, "24 hours"},     {47.5 * 3600, "2 days"}, {2 * 86'400.0, "2 days"}, {604'800, "7 days"},
        {30 * 60 + 30, "31 minutes"},  // halves round away from zero
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(chartWindowDurationText(c.seconds), QString::fromUtf8(c.text));
    }
}

TEST(ChartWindow, SpanLabels) {
    EXPECT_EQ(chartWindowSpanLabel(ChartWindow::live, 0, 3), "Last moment");
    EXPECT_EQ(chartWindowSpanLabel(ChartWindow::live, 1, 3), "Last moment");
    EXPECT_EQ(chartWindowSpanLabel(ChartWindow::live, 2, 1), "Last 1 second");
    // The span counts the gaps between samples: 59 × 3 = 177 seconds, or 2.95 minutes, rounds to
    // 3. With fewer than two samples there is no gap, hence "moment".
    EXPECT_EQ(chartWindowSpanLabel(ChartWindow::live, 60, 3), "Last 3 minutes");
    EXPECT_EQ(chartWindowSpanLabel(ChartWindow::day, 0, 3), "Last 24 hours");
    EXPECT_EQ(chartWindowSpanLabel(ChartWindow::week, 60, 3), "Last 7 days");
}

TEST(ChartWindow, CoverageNotes) {
    // The 0.98 limit applies before rounding, so 0.979 gets a note although it reads 98%. A share
    // that rounds to 0%, such as 0.004, reads "not recorded yet".
    const struct {
        double coverage;
        const char* note;  // nullptr: no note
    } cases[] = {
        {1.0, nullptr}, {0.98, nullptr}, {std::nan(""), nullptr}, {0.979, "98% recorded"},
        {0.62, "62% recorded"}, {0.005, "1% recorded"}, {0.004, "not recorded yet"}, {0, "not recorded yet"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.coverage);
        const auto note = chartWindowCoverageNote(c.coverage);
        // Kept apart because QString::fromUtf8(nullptr) gives a null string, which is not the same
        // as nullopt.
        if (c.note) EXPECT_EQ(note, QString::fromUtf8(c.note));
        else EXPECT_EQ(note, std::nullopt);
    }
}

TEST(ChartWindow, StoredNamesRoundTrip) {
    for (auto w : {ChartWindow::live, ChartWindow::day, ChartWindow::week})
        EXPECT_EQ(chartWindowFromName(chartWindowName(w)), w);
    EXPECT_EQ(chartWindowFromName("Week"), std::nullopt);
    EXPECT_EQ(chartWindowFromName(""), std::nullopt);
}
