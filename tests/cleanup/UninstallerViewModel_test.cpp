#include "../storage/TrashSandbox.h"
#include "TestEnv.h"
#include "disks/DiskMonitor.h"
#include "cleanup/UninstallerViewModel.h"
#include "core/Navigation.h"
#include "platform/Port.h"
#include "platform/fake/FakeAppPaths.h"
#include "platform/fake/FakeInstalledApps.h"
#include "platform/fake/FakeTrash.h"
#include "platform/linux/GioTrash.h"
#include "platform/linux/XdgInstalledApps.h"
#include "platform/linux/XdgUserFolders.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QVariantList>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace kestrova;
using cleanup::UninstallerManager;
using cleanup::UninstallerViewModel;
using platform::AppKind;
using platform::InstalledApp;
using platform::ScopedPort;

namespace {

void settle(const std::function<bool()>& done) {
    for (int i = 0; i < 4000 && !done(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    QCoreApplication::processEvents();
}

// A sandbox home with two AppImages that left files behind, a dpkg app, an unpackaged app outside the
// home, a copy of this program, and an app no record describes.
class UninstallerPage : public ::testing::Test {
protected:
    void SetUp() override {
        h = test::trashSandboxFolder(QStringLiteral("page"));
        for (const char* dir : {".config/alpha", ".cache/alpha", ".config/beta", ".config/scribe", "Applications"})
            ASSERT_TRUE(QDir().mkpath(h + "/" + dir));
        for (const char* file : {".config/alpha/a.conf", ".cache/alpha/c", "Applications/Alpha.AppImage",
                                 "Applications/Beta.AppImage", "Applications/Kestrova.AppImage"})
            ASSERT_TRUE(test::writeFile(h + "/" + file, "x"));
        const QByteArray home = QFile::encodeName(h);
        folders.emplace(std::make_shared<platform::linux_::XdgUserFolders>(
            [home](const char* n) { return qstrcmp(n, "HOME") == 0 ? home : QByteArray(); }, QStringLiteral("/nonexistent")));
        appPaths.emplace(std::make_shared<platform::fake::FakeAppPaths>(h + "/elsewhere"));
        user.emplace(std::make_shared<platform::fake::FakeUserIdentity>(1000));
        mounts.emplace(std::make_shared<platform::fake::FakeMountPoints>());
        trash = std::make_shared<platform::fake::FakeTrash>();
        trashPort.emplace(trash);

        auto image = [&](const QString& name) {
            InstalledApp a;
            a.name = name;
            a.entryPath = h + "/Applications/" + name + ".AppImage";
            a.kind = AppKind::appImage;
            a.executable = a.entryPath;
            return a;
        };
        InstalledApp scribe;
        scribe.name = "Scribe";
        scribe.entryPath = "/usr/share/applications/scribe.desktop";
        scribe.desktopId = "scribe";
        scribe.kind = AppKind::dpkg;
        scribe.packageId = "scribe";
        InstalledApp local;
        local.name = "Local";
        local.entryPath = "/usr/local/share/applications/local.desktop";
        local.executable = "/usr/local/bin/local";
        InstalledApp own = image("Kestrova");
        own.desktopId = "com.vond.Kestrova";
        records = std::make_shared<platform::fake::FakeInstalledApps>();
        // The sizes the disk monitor lists them by.
        InstalledApp alpha = image("Alpha"), beta = image("Beta");
        scribe.knownBytes = 900;
        alpha.knownBytes = 500;
        own.knownBytes = 400;
        local.knownBytes = 300;
        beta.knownBytes = 200;
        records->apps = {alpha, beta, scribe, local, own};
        recordPort.emplace(records);

        engine.onScanCompleted = [this] { ++scans; };
        page.setUninstaller(&engine);
        page.setDisk(&disk);
        bool listed = false;
        disk.refresh([&] { listed = true; });
        settle([&] { return listed && page.count() > 0; });
    }

    QString alpha() const { return h + "/Applications/Alpha.AppImage"; }
    QString beta() const { return h + "/Applications/Beta.AppImage"; }
    QStringList names() const {
        QStringList n;
        for (const auto& a : page.rows()) n << a.name;
        return n;
    }
    QStringList shownIds() const {
        QStringList ids;
        for (const auto& l : page.shownLeftovers()) ids << l.id.mid(h.size() + 1);
        return ids;
    }

    QString h;
    std::optional<ScopedPort<platform::UserFolders>> folders;
    std::optional<ScopedPort<platform::AppPaths>> appPaths;
    std::optional<ScopedPort<platform::UserIdentity>> user;
    std::optional<ScopedPort<platform::MountPoints>> mounts;
    std::shared_ptr<platform::fake::FakeTrash> trash;
    std::optional<ScopedPort<platform::Trash>> trashPort;
    std::shared_ptr<platform::fake::FakeInstalledApps> records;
    std::optional<ScopedPort<platform::InstalledApps>> recordPort;
    disks::DiskMonitor disk;
    core::Navigation state{{"uninstall"}};
    UninstallerManager engine;
    UninstallerViewModel page;
    // Every change the page makes to its app list is a sound insert, move, remove or change.
    QAbstractItemModelTester tester{&page, QAbstractItemModelTester::FailureReportingMode::Fatal};
    int scans = 0;
};

TEST_F(UninstallerPage, ListsWhatMayGoOrWhatItsPackageManagerRemoves) {
    // The monitor's order; never this program or one no record describes. An app whose program stays
    // (outside the home, in no folder of its own) is listed for its leftovers, with the reason.
    EXPECT_EQ(names(), (QStringList{"Scribe", "Alpha", "Local", "Beta"}));
    page.setSelectedAppID("/usr/local/share/applications/local.desktop");
    EXPECT_FALSE(page.canRemoveApp());
    EXPECT_EQ(page.keptLine(), "The program file “/usr/local/bin/local” stays: it is not in a folder of this app's "
                               "own, so other programs may use it.");
    EXPECT_TRUE(page.confirmMessage().startsWith(page.keptLine()));
    page.setSelectedAppID("");
    page.setSearchText("ALP");
    EXPECT_EQ(names(), QStringList{"Alpha"});
    page.setSearchText("");
    EXPECT_FALSE(page.hasSelection());

    // A packaged app: its leftovers only, and the command to copy.
    page.setSelectedAppID("/usr/share/applications/scribe.desktop");
    EXPECT_FALSE(page.canRemoveApp());
    EXPECT_FALSE(page.canMove());
    EXPECT_EQ(page.removalCommand(), "sudo apt remove scribe");
    EXPECT_EQ(page.selectedBytes(), 0u); // the app's own size is not counted when it stays
    settle([&] { return !engine.isScanning(); });
    EXPECT_EQ(shownIds(), QStringList{".config/scribe"});

    // An app the monitor sizes but no installed-app record describes (yet) is not offered.
    EXPECT_TRUE(cleanup::view::filteredApps({core::AppDiskUsage{"Unknown", QUrl::fromLocalFile(h + "/Applications/Unknown.AppImage"), 100}},
                                            engine, QString())
                    .isEmpty());

    records->apps.clear();
    bool relisted = false;
    disk.refresh([&] { relisted = true; });
    settle([&] { return relisted; });
    EXPECT_EQ(page.count(), 0);
    EXPECT_FALSE(page.hasSelection());
}

TEST_F(UninstallerPage, HandOffIsTakenEvenForAnUnlistedApp) {
    state.setUninstallTargetText("/usr/share/applications/system-thing.desktop");
    page.setAppState(&state); // the page coming on screen
    EXPECT_TRUE(state.uninstallTargetText().isEmpty());
    EXPECT_EQ(page.selectedAppID(), "/usr/share/applications/system-thing.desktop");
    EXPECT_FALSE(page.hasSelection());
    EXPECT_FALSE(engine.isScanning());

    state.setUninstallTargetText(alpha());
    EXPECT_TRUE(state.uninstallTargetText().isEmpty());
    EXPECT_TRUE(page.hasSelection());
    settle([&] { return !engine.isScanning(); });
    EXPECT_EQ(scans, 1);
    EXPECT_EQ(shownIds(), (QStringList{".cache/alpha", ".config/alpha"}));

    // Handing over the app already chosen only consumes the hand-off.
    page.setChecked(h + "/.cache/alpha", true);
    page.setIncludeApp(false);
    state.setUninstallTargetText(alpha());
    EXPECT_TRUE(state.uninstallTargetText().isEmpty());
    QElapsedTimer waited;
    waited.start();
    settle([&] { return waited.elapsed() > 300; });
    EXPECT_FALSE(engine.isScanning());
    EXPECT_EQ(scans, 1);
    EXPECT_EQ(page.checkedItems().size(), 1);
    EXPECT_FALSE(page.includeApp());
}

TEST_F(UninstallerPage, SelectionSearchAndSelectAll) {
    page.setSelectedAppID(alpha());
    settle([&] { return !engine.isScanning(); });
    EXPECT_EQ(page.selectAllLabel(), "Select All");
    EXPECT_EQ(page.confirmTitle(), "Move Alpha and 0 leftover item(s) to the Trash?");
    EXPECT_TRUE(page.canMove()); // the app alone
    // The confirmation names the very file that moves, and only while it moves.
    EXPECT_TRUE(page.confirmMessage().startsWith("The program file “")) << qPrintable(page.confirmMessage());
    EXPECT_TRUE(page.confirmMessage().contains("/Applications/Alpha.AppImage” moves to the Trash."));
    page.setIncludeApp(false);
    EXPECT_FALSE(page.confirmMessage().contains("Alpha.AppImage"));
    page.setIncludeApp(true);
    page.toggleSelectAll();
    EXPECT_EQ(page.selectAllLabel(), "Deselect All");
    EXPECT_EQ(page.checkedLeftovers().size(), 2);
    page.setIncludeApp(false);

    // A search hiding the app clears the pane but not the choice; clearing it brings the leftovers back
    // without a new scan.
    page.setSearchText("beta");
    EXPECT_FALSE(page.hasSelection());
    EXPECT_EQ(page.selectedAppID(), alpha());
    page.setSearchText("");
    EXPECT_TRUE(page.hasSelection());
    EXPECT_EQ(page.shownLeftovers().size(), 2);
    EXPECT_EQ(scans, 1);

    // With the app staying, one leftover goes; its id stays ticked and still counts for Select All.
    page.setChecked(h + "/.config/alpha", false);
    bool done = false;
    page.removeChecked().then([&] { done = true; });
    settle([&] { return done; });
    EXPECT_EQ(trash->movedPaths(), QStringList{h + "/.cache/alpha"});
    EXPECT_EQ(page.selectedAppID(), alpha());
    EXPECT_EQ(shownIds(), QStringList{".config/alpha"});
    EXPECT_EQ(page.checkedLeftovers().size(), 0);
    EXPECT_FALSE(page.canMove());
    EXPECT_EQ(page.selectAllLabel(), "Deselect All"); // one id ticked, one row listed
    page.toggleSelectAll();
    EXPECT_TRUE(page.checkedItems().isEmpty());

    // Another app turns includeApp back on and unticks everything; with it on, removing deselects.
    page.setChecked(h + "/.config/alpha", true);
    page.setSelectedAppID(beta());
    EXPECT_TRUE(page.includeApp());
    EXPECT_TRUE(page.checkedItems().isEmpty());
    settle([&] { return !engine.isScanning(); });
    done = false;
    page.removeChecked().then([&] { done = true; });
    settle([&] { return done; });
    EXPECT_TRUE(trash->movedPaths().contains(beta()));
    EXPECT_TRUE(page.selectedAppID().isEmpty());
}

// Choosing another app while a scan runs never shows the first app's leftovers under the second: they
// are held back, and the second app is scanned when the first scan ends.
TEST_F(UninstallerPage, SwitchingDuringAScan) {
    ASSERT_TRUE(test::writeFile(h + "/.config/beta/b.conf", "x"));
    page.setSelectedAppID(alpha());
    ASSERT_TRUE(engine.isScanning());
    page.setSelectedAppID(beta());
    EXPECT_EQ(page.selectedName(), "Beta");
    EXPECT_TRUE(page.shownLeftovers().isEmpty());
    settle([&] { return scans == 2 && !engine.isScanning(); });
    EXPECT_EQ(scans, 2);
    EXPECT_EQ(engine.leftoversFor(), beta());
    EXPECT_EQ(shownIds(), QStringList{".config/beta"});
    // Even an alpha leftover handed in by hand does not go with beta.
    cleanup::LeftoverItem stray{h + "/.cache/alpha", QUrl::fromLocalFile(h + "/.cache/alpha"), "Caches", 1, alpha()};
    bool done = false;
    engine.remove({"Beta", QUrl::fromLocalFile(beta()), 200}, {stray}, false).then([&] { done = true; });
    settle([&] { return done; });
    EXPECT_TRUE(trash->movedPaths().isEmpty());
}

// A file name is bytes. An AppImage, a desktop entry and leftovers whose names hold 0xFF are listed with
// their sizes, shown with a replacement character, and moved to the desktop's Trash by their own names:
// the real app list, disk monitor, engine, page and trash over a sandbox home.
TEST(UninstallerNotUtf8, NamesThatAreNotUtf8AreListedSizedShownAndMoved) {
    const QString h = test::trashSandboxFolder(QStringLiteral("not-utf8"));
    const QByteArray home = QFile::encodeName(h);
    for (const char* dir : {".config", ".cache", ".local/share/applications", "Applications", "bin"})
        ASSERT_TRUE(QDir().mkpath(h + "/" + dir));
    const auto writeRaw = [](const QByteArray& path, const QByteArray& body) {
        FILE* f = std::fopen(path.constData(), "wb");
        ASSERT_NE(f, nullptr) << path.constData();
        std::fwrite(body.constData(), 1, size_t(body.size()), f);
        std::fclose(f);
    };
    const QByteArray image = home + "/Applications/Tool\xff.AppImage";
    const QByteArray settings = home + "/.config/Tool\xff", log = home + "/.cache/Tool\xff.log";
    writeRaw(image, QByteArray(40 * 1024, 'a'));
    ASSERT_EQ(::mkdir(settings.constData(), 0700), 0);
    writeRaw(settings + "/settings", QByteArray(24 * 1024, 's'));
    writeRaw(log, QByteArray(12 * 1024, 'l'));
    writeRaw(home + "/bin/viewer", "#!/bin/sh\n");
    ASSERT_EQ(::chmod((home + "/bin/viewer").constData(), 0755), 0);
    writeRaw(home + "/.local/share/applications/\xffviewer.desktop",
             "[Desktop Entry]\nType=Application\nExec=" + home + "/bin/viewer\n");

    ScopedPort<platform::UserFolders> folders(std::make_shared<platform::linux_::XdgUserFolders>(
        [home](const char* n) { return qstrcmp(n, "HOME") == 0 ? home : QByteArray(); }, QStringLiteral("/nonexistent")));
    ScopedPort<platform::AppPaths> appPaths(std::make_shared<platform::fake::FakeAppPaths>(h + "/elsewhere"));
    ScopedPort<platform::UserIdentity> user(std::make_shared<platform::fake::FakeUserIdentity>(1000));
    ScopedPort<platform::MountPoints> mounts(std::make_shared<platform::fake::FakeMountPoints>());
    ScopedPort<platform::Trash> trash(std::make_shared<platform::linux_::GioTrash>());
    platform::linux_::XdgInstalledApps::Layout layout;
    layout.applicationDirs = {h + "/.local/share/applications"};
    layout.home = h;
    layout.appImageDir = h + "/Applications";
    layout.root = h + "/no-root";
    ScopedPort<platform::InstalledApps> apps(std::make_shared<platform::linux_::XdgInstalledApps>(layout));

    disks::DiskMonitor monitor;
    UninstallerManager engine;
    UninstallerViewModel page;
    page.setUninstaller(&engine);
    page.setDisk(&monitor);
    monitor.refresh();
    settle([&] { return page.count() == 2; });
    ASSERT_EQ(page.count(), 2);
    QStringList names;
    for (const auto& a : page.rows()) names << a.name;
    EXPECT_EQ(names, (QStringList{QStringLiteral("Tool\uFFFD"), QStringLiteral("\uFFFDviewer")}));

    const core::AppDiskUsage tool = page.rows().first();
    EXPECT_GE(tool.sizeBytes, 40u * 1024); // measured by its own name, not 0 bytes
    page.setSelectedAppID(tool.bundleURL.path());
    settle([&] { return !engine.isScanning() && page.shownLeftovers().size() == 2; });
    EXPECT_EQ(page.selectedPath(), h + QStringLiteral("/Applications/Tool\uFFFD.AppImage"));
    EXPECT_TRUE(page.confirmMessage().contains(QStringLiteral("Tool\uFFFD.AppImage”")))
        << qPrintable(page.confirmMessage());
    QStringList shown;
    for (const QVariant& v : page.leftovers()) shown << v.toMap().value("name").toString();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Tool\uFFFD"), QStringLiteral("Tool\uFFFD.log")}));
    for (const cleanup::LeftoverItem& item : page.shownLeftovers())
        EXPECT_GE(item.sizeBytes, 12u * 1024) << qPrintable(item.id);

    page.toggleSelectAll();
    bool done = false;
    page.removeChecked().then([&] { done = true; });
    settle([&] { return done; });
    EXPECT_EQ(engine.lastMessageText(), "Moved 3 items to the Trash.");
    struct stat st {};
    for (const QByteArray& gone : {image, settings, log})
        EXPECT_NE(::lstat(gone.constData(), &st), 0) << gone.constData();
    const QByteArray trashed = QFile::encodeName(qEnvironmentVariable("XDG_DATA_HOME")) + "/Trash/files/";
    EXPECT_EQ(::lstat((trashed + "Tool\xff.AppImage").constData(), &st), 0);
    EXPECT_EQ(::lstat((trashed + "Tool\xff/settings").constData(), &st), 0);
}

} // namespace

// The page closes (and goes) while its removal runs: the removal still finishes, and the future the page
// handed out finishes too, cancelled, rather than never.
TEST_F(UninstallerPage, APageThatGoesWhileItRemovesLeavesTheRemovalToFinish) {
    auto* closing = new UninstallerViewModel;
    closing->setUninstaller(&engine);
    closing->setDisk(&disk);
    settle([&] { return closing->count() > 0; });
    closing->setSelectedAppID(alpha());
    settle([&] { return !engine.isScanning(); });
    QFuture<void> removal = closing->removeChecked();
    delete closing;
    settle([&] { return removal.isFinished(); });
    EXPECT_TRUE(removal.isFinished());
    EXPECT_TRUE(removal.isCanceled());
    settle([&] { return trash->movedPaths().contains(alpha()); });
    EXPECT_TRUE(trash->movedPaths().contains(alpha()));
}
