/*
 * Exercises the parts of HealthWatchdog that work without starting it: reading the self-test
 * setting, composing the report, exporting it and revealing the diagnostics folder. Fakes stand in
 * for crash reports and the file manager, so the tests can see what would have been shown to the
 * user. The diagnostics folder is shared by the tests, which is why those that use it remove it
 * when they finish.
 */
#include "core/BuildNumber.h"
#include "core/DiagnosticsJournal.h"
#include "health/HealthWatchdog.h"
#include "platform/Port.h"
#include "platform/fake/FakeCrashReports.h"
#include "platform/fake/FakeFileManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

using namespace kestrova;
using kestrova::health::HealthWatchdog;

// The whole text must be one finite number. Negative values and fractions pass, but surrounding
// spaces, a unit, infinities, nan and an overflowing 1e999 yield no value. The report name carries
// the day only, so the time 23:59 leaves no trace in it.
TEST(HealthWatchdog, SelfTestStallValues) {
    EXPECT_EQ(HealthWatchdog::parseSelfTestStall("10"), 10.0);
    EXPECT_EQ(HealthWatchdog::parseSelfTestStall("-2"), -2.0);
    EXPECT_EQ(HealthWatchdog::parseSelfTestStall("2.5"), 2.5);
    for (const char* ignored : {"", " 10", "10 ", "ten", "10s", "inf", "nan", "1e999"})
        EXPECT_FALSE(HealthWatchdog::parseSelfTestStall(ignored)) << ignored;
    EXPECT_EQ(HealthWatchdog::reportFileName(QDateTime(QDate(2026, 3, 1), QTime(23, 59), Qt::UTC)), "Kestrova-report-2026-03-01.txt");
}

TEST(HealthWatchdog, ReportWithNothingToTell) {
    // Declared before the watchdog, so it is destroyed after it and the fake stays in place for
    // every report made here.
    platform::ScopedPort<platform::CrashReports> crashes(std::make_shared<platform::fake::FakeCrashReports>());
    const QString folder = core::diagnosticsDirectory();
    // Files left by an earlier run would fill the sections that are expected to be empty below.
    QDir(folder).removeRecursively();
    HealthWatchdog watchdog;
    const QString report = watchdog.reportText();
    EXPECT_TRUE(report.startsWith("Kestrova ")) << report.toStdString();
    // The build number About shows, so a report names the exact build.
    const QString build = core::buildNumber().isEmpty() ? QStringLiteral("?") : core::buildNumber();
    EXPECT_TRUE(report.section('\n', 0, 0).contains(" (" + build + ") — ")) << report.toStdString();
    EXPECT_TRUE(report.contains("\nIssues: none\nCrash reports: none\n\n== Errors ==\n\n\n== Health journal ==\n")) << report.toStdString();

    QDir().mkpath(folder);
    QFile sample(folder + "/sample-manual-2026-03-01T09-15-00Z.txt");
    ASSERT_TRUE(sample.open(QIODevice::WriteOnly));
    // Puts the real home path into the sample, so the check below can show that the report writes
    // it as ~.
    sample.write(("TID 1:\n#0  0x1 in " + QDir::homePath() + "/kestrova\n").toUtf8());
    // Closing flushes the text to disk; the report reads the file by its path.
    sample.close();
    watchdog.setIssues({{health::HealthIssue::Kind::filesHigh, health::HealthSeverity::watch, "1600 files or sockets are open."}});
    const QString withSample = watchdog.reportText();
    EXPECT_TRUE(withSample.contains("Issues: 1600 files or sockets are open.\n"));
    // The sample comes last in the report, under its file name and in full.
    EXPECT_TRUE(withSample.endsWith("== Latest snapshot: sample-manual-2026-03-01T09-15-00Z.txt ==\nTID 1:\n#0  0x1 in ~/kestrova\n"))
        << withSample.toStdString();
    QDir(folder).removeRecursively();
}

// Export must both write the file and hand its URL to the file manager; the saved bytes are
// compared with the report as UTF-8.
TEST(HealthWatchdog, ExportWritesTheReportAndShowsItRevealShowsTheFolder) {
    auto files = std::make_shared<platform::fake::FakeFileManager>();
    platform::ScopedPort<platform::FileManager> fileManager(files);
    platform::ScopedPort<platform::CrashReports> crashes(std::make_shared<platform::fake::FakeCrashReports>());
    QTemporaryDir target;
    HealthWatchdog watchdog;
    const QString path = target.filePath("Kestrova-report-2026-03-01.txt");
    ASSERT_TRUE(watchdog.exportReport(path));
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(saved.readAll()), watchdog.reportText());
    EXPECT_EQ(files->shown, QList<QUrl>{QUrl::fromLocalFile(path)});
    // A folder that cannot take the file: nothing is shown.
    EXPECT_FALSE(watchdog.exportReport(target.filePath("missing/report.txt")));
    // Still the one entry from the successful export.
    EXPECT_EQ(files->shown.size(), 1);

    // Revealing goes through the folder list of the fake, not the file list. The test never
    // creates the folder itself, yet it must exist once the call returns.
    watchdog.revealDiagnostics();
    EXPECT_EQ(files->shownFolders, QList<QUrl>{QUrl::fromLocalFile(core::diagnosticsDirectory())});
    EXPECT_TRUE(QFileInfo(core::diagnosticsDirectory()).isDir());
    QDir(core::diagnosticsDirectory()).removeRecursively();
}
