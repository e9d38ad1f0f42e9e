/*
 * Feeds readings into a HealthWatchdog and checks the texts and colour that DiagnosticsModel gives
 * for them. A reading enters through applyProbe together with its issues and an optional snapshot
 * time, and the model, joined by setWatchdog, is asked again after each probe. The issues decide
 * the status title; the numbers only fill the grid.
 */
#include "health/DiagnosticsModel.h"
#include "health/HealthWatchdog.h"

#include <QClipboard>
#include <QGuiApplication>
#include <gtest/gtest.h>

using namespace kestrova::health;

TEST(DiagnosticsModel, UptimeTexts) {
    const QList<std::pair<double, QString>> cases = {{59, "0m"},      {3599, "59m"},    {3600, "1h 0m"},
                                                     {86399, "23h 59m"}, {86400, "1d 0h"}, {200000, "2d 7h"}};
    // 200000 s is 2 days (172800 s) with 27200 s left, or 7 full hours; units are cut, not
    // rounded, and minutes go once days appear.
    for (const auto& [seconds, text] : cases) EXPECT_EQ(DiagnosticsModel::durationText(seconds), text) << seconds;
}

TEST(DiagnosticsModel, StatusReadingAndWarning) {
    // Declared before the model, so it is destroyed after the model that was given its address.
    HealthWatchdog watchdog;
    DiagnosticsModel model;
    model.setWatchdog(&watchdog);
    // Right after launch: healthy and green, the placeholder in place of the grid, no snapshot line.
    EXPECT_EQ(model.statusTitle(), "Kestrova is running normally");
    EXPECT_EQ(model.statusColor(), QColor("#34c759"));
    EXPECT_FALSE(model.hasReading());
    EXPECT_TRUE(model.lastSnapshotText().isEmpty());
    EXPECT_TRUE(model.previousRunWarning().isEmpty());

    HealthReading reading;
    reading.threads = 60;
    reading.openFiles = 1600;
    // The largest 64-bit value: the text only has to exist, its wording is left open.
    reading.footprintBytes = ~0ull;
    reading.uptime = 200000;
    reading.childrenRunning = 3;
    reading.mainStallSeconds = 12.34;
    watchdog.applyProbe(reading, {}, std::nullopt);
    // High numbers without issues still read healthy.
    EXPECT_EQ(model.statusTitle(), "Kestrova is running normally");
    EXPECT_TRUE(model.issueLines().isEmpty());
    EXPECT_EQ(model.threadsText(), "60");
    EXPECT_EQ(model.openFilesText(), "1600");
    EXPECT_FALSE(model.memoryText().isEmpty());
    EXPECT_EQ(model.uptimeText(), "2d 7h");
    EXPECT_EQ(model.commandsText(), "3 running, 0 waiting");
    EXPECT_EQ(model.freezeText(), "12.3 s");

    // One critical issue beside a watch one is enough for the red title, and the lines keep the
    // order given.
    watchdog.applyProbe(reading,
                        {{HealthIssue::Kind::threadsHigh, HealthSeverity::critical, "60 threads in use."},
                         {HealthIssue::Kind::filesHigh, HealthSeverity::watch, "1600 files or sockets are open."}},
                        QDateTime::currentDateTimeUtc());
    EXPECT_EQ(model.statusTitle(), "Struggling — restart recommended");
    EXPECT_EQ(model.statusColor(), QColor("#ff3b30"));
    EXPECT_EQ(model.issueLines(), (QStringList{"• 60 threads in use.", "• 1600 files or sockets are open."}));
    EXPECT_TRUE(model.lastSnapshotText().startsWith("Last snapshot: "));
    reading.mainStallSeconds = 0;
    watchdog.applyProbe(reading, {}, std::nullopt);
    EXPECT_EQ(model.freezeText(), "0.0 s");
}

TEST(DiagnosticsModel, CopyStaysCopied) {
    HealthWatchdog watchdog;
    DiagnosticsModel model;
    model.setWatchdog(&watchdog);
    EXPECT_EQ(model.copyTitle(), "Copy report");
    model.copyReport();
    EXPECT_EQ(model.copyTitle(), "Copied");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), watchdog.reportText());
    // A second copy must not switch the title back.
    model.copyReport();
    EXPECT_EQ(model.copyTitle(), "Copied");
}
