/*
 * Checks how a list of installed apps becomes rows with sizes, largest first. One test runs a live
 * monitor over real files: a scoped port puts the fake app list in place before the monitor is
 * built, and the rows are read once the change signal has arrived. The other calls the static scan
 * directly with a measuring function of its own, so it needs neither files nor an event loop.
 */
#include "disks/DiskMonitor.h"
#include "platform/Port.h"
#include "platform/fake/FakeInstalledApps.h"
#include "TestEnv.h"

#include <QDir>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace kestrova;

namespace {

// What the installed-apps reader lists for a small system (its own test checks that reading), with real
// files behind the measured paths.
std::shared_ptr<platform::fake::FakeInstalledApps> appsIn(const QString& root) {
    // The blob lies two levels below this path, so Flat gets its size only if measuring descends
    // into the directory.
    const QString flat = root + "/var/lib/flatpak/app/org.example.Flat";
    test::writeFile(flat + "/current/files/blob", QByteArray(300'000, 'f'));
    test::writeFile(root + "/opt/Thing.AppImage", QByteArray(100'000, 't'));
    test::writeFile(root + "/home/Applications/Loose.AppImage", QByteArray(50'000, 'l'));
    const QString system = root + "/usr/share/applications";
    auto apps = std::make_shared<platform::fake::FakeInstalledApps>();
    // Editor and noname have neither a known size nor a path to measure, so they tie at zero and
    // keep this order at the end of the rows.
    apps->apps = {{"Editor", root + "/home/.local/share/applications/editor.desktop", std::nullopt, {}},
                  {"Flat", system + "/flat.desktop", std::nullopt, flat},
                  {"noname", system + "/noname.desktop", std::nullopt, {}},
                  {"Packaged", system + "/pkg.desktop", 2048u * 1024, {}},
                  {"Thing", system + "/thing.desktop", std::nullopt, root + "/opt/Thing.AppImage"},
                  {"Loose", root + "/home/Applications/Loose.AppImage", std::nullopt,
                   root + "/home/Applications/Loose.AppImage"}};
    return apps;
}

} // namespace

TEST(DiskMonitorLive, ScanMeasuresThroughDuAndSortsLargestFirst) {
    const QString root = test::tempRoot() + "/apps-scan";
    platform::ScopedPort<platform::InstalledApps> port(appsIn(root));
    disks::DiskMonitor monitor;
    QSignalSpy published(&monitor, &disks::DiskMonitor::appDisksChanged);
    bool secondReturned = false;
    monitor.refresh();
    monitor.refresh([&] { secondReturned = true; }); // dropped while the first scan runs
    // The callback of the dropped call has already run here, before any event loop has turned.
    EXPECT_TRUE(secondReturned);
    ASSERT_TRUE(published.wait(20000));
    EXPECT_EQ(published.size(), 1);
    const auto& rows = monitor.appDisks();
    QStringList names;
    for (const auto& r : rows) names << r.name;
    EXPECT_EQ(names, (QStringList{"Packaged", "Flat", "Thing", "Loose", "Editor", "noname"}));
    EXPECT_EQ(rows[0].sizeBytes, 2048u * 1024);
    // Lower bounds, because disk usage is counted in blocks and can exceed the bytes written.
    EXPECT_GE(rows[1].sizeBytes, 300'000u);
    EXPECT_GE(rows[2].sizeBytes, 100'000u);
    EXPECT_EQ(rows[4].sizeBytes, 0u); // nothing to measure: zero, and last
    EXPECT_EQ(rows[0].bundleURL, QUrl::fromLocalFile(root + "/usr/share/applications/pkg.desktop"));
    EXPECT_FALSE(monitor.isLoading());
    EXPECT_EQ(monitor.appDisksVariant().size(), rows.size());
}

// B stands before A in the input, so a tie broken by name would show. C's measured 9 beats their
// known 5 and moves it from last to first.
TEST(DiskMonitorScan, EqualSizesKeepListingOrder) {
    std::vector<platform::InstalledApp> apps{{"B", "/b.desktop", 5, {}}, {"A", "/a.desktop", 5, {}},
                                             {"C", "/c.desktop", std::nullopt, "/opt/c"}};
    const auto rows = disks::DiskMonitor::scan(apps, [](const QStringList& paths) {
        EXPECT_EQ(paths, QStringList{"/opt/c"}); // known sizes are not measured again
        return QHash<QString, std::uint64_t>{{"/opt/c", 9}};
    });
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].name, "C");
    EXPECT_EQ(rows[1].name, "B");
    EXPECT_EQ(rows[2].name, "A");
}
