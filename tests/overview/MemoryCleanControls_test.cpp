/*
 * Checks what the clean-up controls show and allow in each phase of the memory cleaner. A table
 * pairs phases with the expected text, colours and flags, and one loop runs every control function
 * over it. A second test covers phase equality.
 */
#include "overview/MemoryCleanControls.h"

#include "QtPrinters.h"

#include <QLocale>
#include <gtest/gtest.h>

using kestrova::overview::MemoryCleaner;
namespace controls = kestrova::overview::memoryCleanControls;
using Phase = MemoryCleaner::Phase;

TEST(MemoryCleanControls, StatusTextsAndColoursByPhase) {
    // Set explicitly so that the expected \"1.5 GB\" has a decimal point whatever the machine's
    // locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QDateTime at = QDateTime::currentDateTimeUtc();
    // Much longer than a menu row, to show that a failure text comes through whole and
    // unshortened.
    const QString longText(400, QLatin1Char('x'));
    struct Case {
        Phase phase;
        // Idle has no status of its own, and the menu row then falls back to the name of the
        // action.
        std::optional<QString> status;
        QString row, rowColour, lineColour;
        // The row is disabled during a run. The status line appears for finished and failed
        // phases, since idle and running have no outcome to report.
        bool enabled, statusLine;
    } cases[] = {
        {Phase::idle(), std::nullopt, "Free Up Memory", "primary", "teal", true, false},
        {Phase::running(), QStringLiteral("Freeing memory…"), "Freeing memory…", "primary", "teal", false, false},
        {Phase::done(0, at), QStringLiteral("Nothing left to free — memory is already tidy"),
         "Nothing left to free — memory is already tidy", "teal", "teal", true, true},
        {Phase::done(1'500'000'000, at), QStringLiteral("Increased free memory: 1.5 GB"),
         "Increased free memory: 1.5 GB", "teal", "teal", true, true},
        {Phase::failed(MemoryCleaner::kCriticalText), MemoryCleaner::kCriticalText, MemoryCleaner::kCriticalText,
         "orange", "orange", true, true},
        {Phase::failed(longText), longText, longText, "orange", "orange", true, true},
    };
    for (const auto& c : cases) {
        // Labels a failing case in the test output, cut to 30 characters because one row holds
        // 400.
        const auto name = c.row.left(30).toStdString();
        EXPECT_EQ(c.phase.statusText(), c.status) << name;
        EXPECT_EQ(controls::menuRowText(c.phase), c.row) << name;
        EXPECT_EQ(controls::menuRowColorName(c.phase), c.rowColour) << name;
        EXPECT_EQ(controls::enabled(c.phase), c.enabled) << name;
        EXPECT_EQ(controls::statusLineVisible(true, c.phase), c.statusLine) << name;
        // The first argument can hide the line in every phase but can't force it to show.
        EXPECT_FALSE(controls::statusLineVisible(false, c.phase)) << name;
        // The colour has a meaning only where the line is visible, so other rows skip this check.
        if (c.statusLine) {
            EXPECT_EQ(controls::statusLineColorName(c.phase), c.lineColour) << name;
        }
        EXPECT_EQ(controls::menuRowHoverFill(true, c.phase), c.enabled) << name; // never during a run
        EXPECT_FALSE(controls::menuRowHoverFill(false, c.phase)) << name;
    }
}

TEST(MemoryCleanControls, PhasesCompareByCaseAndPayload) {
    const QDateTime at = QDateTime::currentDateTimeUtc();
    EXPECT_EQ(Phase::done(5, at), Phase::done(5, at));
    // One millisecond makes two finished phases differ, so two runs with the same gain are still
    // told apart by their end times.
    EXPECT_NE(Phase::done(5, at), Phase::done(5, at.addMSecs(1)));
    EXPECT_NE(Phase::done(5, at), Phase::done(6, at));
    // Failures compare by their text, not just by being failures.
    EXPECT_NE(Phase::failed("a"), Phase::failed("b"));
    EXPECT_NE(Phase::idle(), Phase::running());
}
