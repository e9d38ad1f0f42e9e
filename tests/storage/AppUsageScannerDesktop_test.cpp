#include "storage/AppUsageScanner.h"

#include "TestEnv.h"
#include "platform/Port.h"
#include "platform/fake/FakeInstalledApps.h"
#include "platform/linux/DesktopAppUsageSource.h"

#include <QFile>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace kestrova;
using platform::AppKind;

namespace {

// Opened at `seconds`, a day after it was written (an access time not after the write is never opened).
void accessedAt(const QString& path, qint64 seconds) {
    const struct timespec times[2] = {{seconds, 0}, {seconds - 86'400, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

} // namespace

// The scan over the desktop's own records: GNOME Shell's state for one app, access times for two (one on
// a mount without them), with a 60-day cutoff.
TEST(AppUsageScanner, OverTheDesktopRecords) {
    const QString root = test::tempRoot() + "/usage-scan";
    const QString home = root + "/home";
    const qint64 now = 1'800'000'000;
    const qint64 day = 86'400;
    ASSERT_TRUE(test::writeFile(home + "/.local/share/gnome-shell/application_state",
                                "<application-state><context id=\"\"><application id=\"seen.desktop\" last-seen=\"" +
                                    QByteArray::number(now - 61 * day) + "\"/></context></application-state>"));
    for (const char* p : {"/bin/seen", "/bin/recent", "/bin/old", "/frozen/bin/frozen"})
        ASSERT_TRUE(test::writeFile(root + p, "x"));
    accessedAt(root + "/bin/seen", now - 90 * day);
    accessedAt(root + "/bin/recent", now - 59 * day);
    accessedAt(root + "/bin/old", now - 70 * day);
    ASSERT_TRUE(test::writeFile(root + "/proc/self/mountinfo", ("22 1 8:1 / / rw,relatime - ext4 /dev/vda rw\n"
                                                                "30 22 8:2 / " + root + "/frozen ro - squashfs /dev/loop0 ro\n").toUtf8()));

    auto records = std::make_shared<platform::fake::FakeInstalledApps>();
    QList<core::AppDiskUsage> apps;
    for (const char* name : {"seen", "recent", "old", "frozen"}) {
        platform::InstalledApp r;
        r.name = name;
        r.entryPath = "/apps/" + QString(name) + ".desktop";
        r.desktopId = name;
        r.kind = AppKind::dpkg;
        r.executable = root + (QString(name) == "frozen" ? "/frozen/bin/" : "/bin/") + name;
        records->apps.push_back(r);
        apps << core::AppDiskUsage{name, QUrl::fromLocalFile(r.entryPath), 10};
    }
    platform::ScopedPort<platform::InstalledApps> r(records);
    platform::ScopedPort<platform::AppUsageSource> u(
        std::make_shared<platform::linux_::DesktopAppUsageSource>(platform::linux_::DesktopAppUsageSource::Layout{
            home, home + "/.local/share", root}));
    const auto unused = storage::AppUsageScanner::unusedApps(apps, {}, 60, QDateTime::fromSecsSinceEpoch(now, Qt::UTC));
    QStringList names;
    for (const auto& a : unused) names << a.name;
    // "recent" was used within the period; "frozen" has no record at all, so it is not called unused.
    EXPECT_EQ(names, (QStringList{"seen", "old"}));
    EXPECT_EQ(unused.value(0).lastUsed, QDateTime::fromSecsSinceEpoch(now - 61 * day, Qt::UTC));
}
