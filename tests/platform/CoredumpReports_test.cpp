#include "platform/linux/CoredumpReports.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using kestrova::platform::CoredumpReports;

TEST(CoredumpReports, OwnDumpsSinceADateNewestModifiedFirst) {
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("var/lib/systemd/coredump"));
    const QDateTime base(QDate(2026, 12, 1), QTime(12, 0), Qt::UTC);
    struct Entry {
        const char* name;
        int minutes; // modification time after `base`
    };
    // The boot id comes before the time stamp, so name order and time order disagree here.
    const Entry entries[] = {
        {"core.kestrova.1000.ffff.10.1.zst", 10},  {"core.kestrova.1000.0000.11.2.zst", 30},
        {"core.kestrova.1000.aaaa.12.3.zst", -60}, {"core.kestrova-helper.1000.a.1.1.zst", 40},
        {"core.kestrova.1001.aaaa.13.4.zst", 50},  {"core.firefox.1000.aaaa.14.5.zst", 60},
    };
    for (const Entry& e : entries) {
        const QString path = folder + QChar('/') + QString::fromLatin1(e.name);
        ASSERT_TRUE(kestrova::test::writeFile(path, "dump"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(base.addSecs(e.minutes * 60), QFileDevice::FileModificationTime));
    }
    const CoredumpReports reports(root.path(), QStringLiteral("kestrova"), 1000);
    const QStringList found = reports.list(base);
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(QFileInfo(found[0]).fileName(), "core.kestrova.1000.0000.11.2.zst");
    EXPECT_EQ(QFileInfo(found[1]).fileName(), "core.kestrova.1000.ffff.10.1.zst");
    EXPECT_EQ(reports.list(QDateTime()).size(), 3); // the distant past takes the older dump too

    // Without systemd-coredump there is no folder and no report.
    EXPECT_TRUE(
        CoredumpReports(root.filePath(QStringLiteral("none")), "kestrova", 1000).list(QDateTime()).isEmpty());
}
