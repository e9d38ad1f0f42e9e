/*
 * Tests the view model between the advisor engine and its page. The engine runs a real scan over
 * fixed inputs, and the model turns the result into headings, cards and texts for QML. Button
 * presses come back through perform(), which finds the button and sends its action to navigation,
 * the file manager, the process code or the trash confirmation. Moving to the Trash takes two
 * steps, first asking and then moving, and leads to a new scan.
 */
#include "alerts/AdvisorViewModel.h"
#include "core/Navigation.h"

#include "cleanup/CacheManager.h"
#include "cleanup/LaunchItemsManager.h"
#include "core/Formatters.h"
#include "core/SystemMonitor.h"
#include "disks/DiskMonitor.h"
#include "hardware/SensorsMonitor.h"
#include "platform/Port.h"
#include "platform/fake/FakeFileManager.h"

#include <QSignalSpy>
#include <QTest>
#include <QVariantMap>
#include <gtest/gtest.h>

using namespace kestrova;
using alerts::AdvisorEngine;
using alerts::AdvisorViewModel;
using core::Advice;
using core::AdviceAction;
using core::AdviceButton;

namespace {

// Each scan here gives the same three advices: the downloads from the provider, the cache prompt
// and an uptime of 30 days.
class AdvisorViewModelTest : public testing::Test {
protected:
    AdvisorViewModelTest() {
        auto& in = engine.inputs();
        // One entry in this list, and one blank launch item below, keep the scan from asking for a
        // refresh, which this fixture does not replace.
        in.appDisks = [] { return QList<core::AppDiskUsage>{{"A", QUrl::fromLocalFile("/a.desktop"), 1}}; };
        in.cacheScanning = [] { return false; };
        in.cacheBytes = [] { return quint64(0); };
        in.launchItems = [] { return QList<core::LaunchItem>{core::LaunchItem{}}; };
        // Reads the member when the scan runs, not now, so filling it further down is early
        // enough.
        in.storageProviders = {[this] { return QtFuture::makeReadyFuture(std::optional<Advice>(storage)); }};
        in.unusedApps = [](const auto&, const auto&, qint64) { return QList<storage::AppUsageScanner::UnusedApp>{}; };
        // A blank snapshot has a total memory of 0, so there is no memory advice.
        in.snapshot = [] { return core::ResourceSnapshot{}; };
        in.appUsages = [] { return QList<core::AppUsage>{}; };
        in.swapOutRate = [] { return 0.0; };
        in.vmReading = [] { return std::optional<platform::VmReading>{}; };
        in.bootTime = [] { return std::optional<QDateTime>(QDateTime::currentDateTimeUtc().addDays(-30)); };
        in.temperatures = [] { return QList<core::SensorReading>{}; };
        in.batteryHealth = [] { return std::optional<hardware::BatteryHealthInfo>{}; };
        storage.id = "storage.downloads";
        storage.impactBytes = 60000000;
        storage.buttons = {AdviceButton{"Open Downloads", AdviceAction::reveal(QUrl::fromLocalFile("/dl"))}};
        core::AdviceRow row;
        // The row id is what perform() takes as its second argument to reach a button inside a
        // row.
        row.id = "/dl/big.iso";
        row.title = "big.iso";
        row.buttons = {AdviceButton{"Move to Trash", AdviceAction::trash({QUrl::fromLocalFile("/dl/big.iso")})}};
        storage.rows = {row};
        // The engine and the navigation are passed as plain pointers. The model is declared after
        // both, so it is destroyed before them.
        model.setEngine(&engine);
        model.setAppState(&state);
    }

    // Waits up to about 400 * 5 ms = 2 s and keeps the event loop running, which the scan needs to
    // make progress.
    void scan() {
        auto f = engine.scan();
        for (int i = 0; i < 400 && !f.isFinished(); ++i) QTest::qWait(5);
        ASSERT_TRUE(f.isFinished());
    }

    std::shared_ptr<platform::fake::FakeFileManager> files = std::make_shared<platform::fake::FakeFileManager>();
    platform::ScopedPort<platform::FileManager> filesPort{files};
    core::SystemMonitor monitor;
    disks::DiskMonitor disk;
    cleanup::CacheManager cache;
    hardware::SensorsMonitor sensors;
    hardware::PowerMonitor power;
    cleanup::LaunchItemsManager launch;
    AdvisorEngine engine{monitor, disk, cache, sensors, power, launch};
    core::Navigation state{{"advisor", "cache", "uninstall"}};
    Advice storage;
    AdvisorViewModel model;
};

} // namespace

TEST_F(AdvisorViewModelTest, BeforeAndAfterTheFirstScan) {
    EXPECT_TRUE(model.showsEmptyState());
    EXPECT_FALSE(model.showsSummary());
    EXPECT_EQ(model.scanButtonText(), "Scan");
    EXPECT_TRUE(model.groups().isEmpty());
    model.appeared(); // no advice yet: scans
    EXPECT_TRUE(model.isScanning());
    EXPECT_FALSE(model.showsEmptyState());
    // appeared() hands back no future, so the model's own flag is polled.
    for (int i = 0; i < 400 && model.isScanning(); ++i) QTest::qWait(5);
    ASSERT_FALSE(model.isScanning());
    EXPECT_EQ(model.scanButtonText(), "Scan Again");
    EXPECT_TRUE(model.showsSummary());
    EXPECT_EQ(model.reclaimableText(), core::formatBytes(60000000) + " potentially reclaimable");
    EXPECT_TRUE(model.scannedText().startsWith("Scanned "));
    const QVariantList groups = model.groups();
    // Memory and apps have no advice, and a group without cards gets no heading.
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0].toMap()["heading"], "Free Up Storage");
    EXPECT_EQ(groups[1].toMap()["heading"], "Longevity");
    const QVariantList cards = groups[0].toMap()["cards"].toList();
    ASSERT_EQ(cards.size(), 2); // the provider's, then the cache prompt
    EXPECT_EQ(cards[0].toMap()["impactText"], core::formatBytes(60000000));
    EXPECT_EQ(cards[1].toMap()["impactText"], "");
    EXPECT_EQ(groups[1].toMap()["cards"].toList()[0].toMap()["impactText"], "30 days"); // the label without bytes
}

TEST_F(AdvisorViewModelTest, ButtonsCarryOutTheirActions) {
    scan();
    // The arguments are the advice id, the row id and the button title. An empty row id means a
    // button of the card itself.
    model.perform("storage.caches.scan", "", "Open Cache Cleaner");
    EXPECT_EQ(state.selectionName(), "cache");

    model.perform("storage.downloads", "", "Open Downloads");
    EXPECT_EQ(files->shown, QList<QUrl>{QUrl::fromLocalFile("/dl")});

    // A trash action only asks; cancelling keeps the items and moves nothing.
    model.perform("storage.downloads", "/dl/big.iso", "Move to Trash");
    EXPECT_TRUE(model.confirmingTrash());
    EXPECT_EQ(model.confirmTitle(), "Move 1 item to the Trash?");
    model.cancelTrash();
    EXPECT_FALSE(model.confirmingTrash());
    EXPECT_EQ(model.pendingTrash().size(), 1);

    // This overload takes the action directly, so no advice from the scan has to carry it. It sets
    // both the app to uninstall and the section shown.
    model.perform(AdviceAction::uninstall("/usr/share/applications/gimp.desktop"));
    EXPECT_EQ(state.uninstallTargetText(), "/usr/share/applications/gimp.desktop");
    EXPECT_EQ(state.selectionName(), "uninstall");

    // A quit without the start times the scan read signals nothing.
    model.perform(AdviceAction::quit("Editor", {12345}));
    EXPECT_EQ(model.message(), core::ProcessManager::kAlreadyQuit);

    // An unknown button does nothing.
    state.setSelectionName("advisor");
    model.perform("storage.downloads", "", "Nope");
    // The title exists, but under another advice, so a title alone must not be enough to find a
    // button.
    model.perform("nope", "", "Open Cache Cleaner");
    EXPECT_EQ(state.selectionName(), "advisor");
}

TEST_F(AdvisorViewModelTest, AMoveReportsItsCountsAndScansAgain) {
    scan();
    // Both paths are refused by the move, which gives the counts 0 and 2 in the message below.
    model.perform(AdviceAction::trash({QUrl::fromLocalFile("/etc/passwd"), QUrl::fromLocalFile("/usr/bin/x")}));
    EXPECT_EQ(model.confirmTitle(), "Move 2 items to the Trash?");
    // Both spies are connected before the move starts, since a signal sent earlier would be lost.
    QSignalSpy finished(&model, &AdvisorViewModel::trashFinished);
    QSignalSpy scanned(&engine, &AdvisorEngine::lastResultChanged);
    model.moveToTrash();
    // The pending items are taken out at once, before the result arrives, so confirming again
    // would find nothing to move.
    EXPECT_TRUE(model.pendingTrash().isEmpty());
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(model.message(), "Moved 0; 2 couldn't be moved.");
    // The scan after the move may already have reported while the move's own signal was awaited.
    ASSERT_TRUE(!scanned.isEmpty() || scanned.wait(5000));
}

#include "AdvisorViewModel_test.moc"
