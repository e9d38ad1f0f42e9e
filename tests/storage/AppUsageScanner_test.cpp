/*
 * Runs unusedApps against in-memory fakes for the installed apps and their last uses, so a fixed
 * clock decides each outcome. The fakes are filled first, then put in place through ScopedPort,
 * and only then is the scan called. The test keeps its own pointer to the usage fake, to see which
 * paths were asked about and to change a date between scans.
 */
#include "storage/AppUsageScanner.h"

#include "platform/Port.h"
#include "platform/fake/FakeAppUsageSource.h"
#include "platform/fake/FakeInstalledApps.h"

#include <gtest/gtest.h>

using namespace kestrova;
using platform::AppLastUse;
using storage::AppUsageScanner::unusedApps;

namespace {

core::AppDiskUsage row(const QString& path, quint64 size) { return {path.section('/', -1), QUrl::fromLocalFile(path), size}; }

} // namespace

TEST(AppUsageScanner, CutoffsUnknownsAndOrder) {
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    // 60 days are 5,184,000 seconds, so the cutoff falls at 1,794,816,000.
    const QDateTime cutoff = now.addSecs(-60 * 86400);
    auto records = std::make_shared<platform::fake::FakeInstalledApps>();
    auto usage = std::make_shared<platform::fake::FakeAppUsageSource>();
    for (const char* p : {"/a/atCutoff", "/a/secondLater", "/a/never", "/a/unknown", "/a/running", "/System/x",
                          "/Systemic/y", "/a/old"}) {
        platform::InstalledApp r;
        r.entryPath = p;
        records->apps.push_back(r);
    }
    usage->uses = {{"/a/atCutoff", AppLastUse::at(cutoff)},   {"/a/secondLater", AppLastUse::at(cutoff.addSecs(1))},
                   {"/a/never", AppLastUse::never()},        {"/a/running", AppLastUse::at(cutoff.addDays(-400))},
                   {"/System/x", AppLastUse::never()},       {"/Systemic/y", AppLastUse::never()},
                   {"/a/old", AppLastUse::at(cutoff.addDays(-1))}};
    platform::ScopedPort<platform::InstalledApps> r(records);
    platform::ScopedPort<platform::AppUsageSource> u(usage);

    // Each app that must be left out is larger than 30, so one that slipped through would show
    // near the front. The two rows of 30 test the tie.
    const QList<core::AppDiskUsage> apps{row("/a/atCutoff", 10), row("/a/secondLater", 99), row("/a/never", 30),
                                         row("/a/unknown", 50),  row("/a/running", 70),     row("/System/x", 80),
                                         row("/Systemic/y", 80), row("/a/old", 30),         row("/a/unlisted", 90)};
    const auto unused = unusedApps(apps, {"/a/running"}, 60, now);
    QStringList paths;
    for (const auto& a : unused) paths << a.bundleURL.path();
    // Largest first, equal sizes in input order; "/Systemic" goes with the text prefix "/System".
    EXPECT_EQ(paths, (QStringList{"/a/never", "/a/old", "/a/atCutoff"}));
    EXPECT_FALSE(unused[0].lastUsed);
    EXPECT_EQ(unused[2].lastUsed, cutoff);
    // Both paths are dropped before their last use is looked up.
    EXPECT_FALSE(usage->asked.contains("/System/x") || usage->asked.contains("/a/running"));

    // Zero days: everything used up to now, plus the never-run.
    usage->uses["/a/secondLater"] = AppLastUse::at(now);
    // With zero days the cutoff equals now, and a use exactly at the cutoff counts as unused.
    EXPECT_EQ(unusedApps({row("/a/secondLater", 1), row("/a/never", 1)}, {}, 0, now).size(), 2);
}
