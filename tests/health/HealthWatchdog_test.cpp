#include "core/DiagnosticsJournal.h"
#include "health/HealthWatchdog.h"
#include "platform/Port.h"
#include "platform/fake/FakeCrashReports.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cmath>

using namespace kestrova;
using kestrova::health::HealthWatchdog;

TEST(HealthWatchdog, SelfTestStallValues) {
    EXPECT_EQ(HealthWatchdog::parseSelfTestStall("10"), 10.0);
    EXPECT_EQ(HealthWatchdog::parseSelfTestStall("-2"), -2.0);
    EXPECT_EQ(HealthWatchdog::parseSelfTestStall("2.5"), 2.5);
    for (const char* ignored : {"", " 10", "10 ", "ten", "10s", "inf", "nan", "1e999"})
        EXPECT_FALSE(HealthWatchdog::parseSelfTestStall(ignored)) << ignored;
    EXPECT_EQ(HealthWatchdog::reportFileName(QDateTime(QDate(2026, 3, 1), QTime(23, 59), Qt::UTC)), "Kestrova-report-2026-03-01.txt");
}

TEST(HealthWatchdog, ReportWithNothingToTell) {
    platform::ScopedPort<platform::CrashReports> crashes(std::make_shared<platform::fake::FakeCrashReports>());
    const QString folder = core::diagnosticsDirectory();
    QDir(folder).removeRecursively();
    HealthWatchdog watchdog;
    const QString report = watchdog.reportText();
    EXPECT_TRUE(report.startsWith("Kestrova ")) << report.toStdString();
    EXPECT_TRUE(report.contains("\nIssues: none\nCrash reports: none\n\n== Errors ==\n\n\n== Health journal ==\n")) << report.toStdString();

    QDir().mkpath(folder);
    QFile sample(folder + "/sample-manual-2026-03-01T09-15-00Z.txt");
    ASSERT_TRUE(sample.open(QIODevice::WriteOnly));
    sample.write(("TID 1:\n#0  0x1 in " + QDir::homePath() + "/kestrova\n").toUtf8());
    sample.close();
    watchdog.setIssues({{health::HealthIssue::Kind::filesHigh, health::HealthSeverity::watch, "1600 files or sockets are open."}});
    const QString withSample = watchdog.reportText();
    EXPECT_TRUE(withSample.contains("Issues: 1600 files or sockets are open.\n"));
    EXPECT_TRUE(withSample.endsWith("== Latest snapshot: sample-manual-2026-03-01T09-15-00Z.txt ==\nTID 1:\n#0  0x1 in ~/kestrova\n"))
        << withSample.toStdString();
    QDir(folder).removeRecursively();
}
