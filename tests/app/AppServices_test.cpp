/*
 * Builds the whole service graph on temporary folders, fake secrets and a settings file per case,
 * and checks how the services are wired to each other. A lifecycle trace records the calls the
 * services make, so a case can compare their order as text; where it is created decides which
 * calls it sees. Cases that call start() stop the coordinator at the end. Progress, storage
 * history and fleet settings are checked across simulated launches by building AppServices again
 * over the same files.
 */
#include "app/AppServices.h"

#include <QSignalSpy>

#include "LifecycleTrace.h"
#include "TestEnv.h"
#include "aiusage/ProviderUsageMonitor.h"
#include "aiusage/TokenLedger.h"
#include "aiusage/UsageSourceStore.h"
#include "alerts/AdvisorEngine.h"
#include "alerts/AlertCenter.h"
#include "app/AppState.h"
#include "benchmark/BenchmarkEngine.h"
#include "cleanup/CacheManager.h"
#include "cleanup/UninstallerManager.h"
#include "core/Keychain.h"
#include "core/MetricHistoryRecorder.h"
#include "core/MonitorCoordinator.h"
#include "core/UserDefaults.h"
#include "disks/DiskIOMonitor.h"
#include "disks/DiskMonitor.h"
#include "disks/DriveMonitor.h"
#include "fleet/FleetBroadcaster.h"
#include "fleet/FleetMonitor.h"
#include "fleet/FleetSection.h"
#include "hardware/AudioMonitor.h"
#include "hardware/DisplayMonitor.h"
#include "hardware/PowerMonitor.h"
#include "hardware/SensorsMonitor.h"
#include "health/HealthWatchdog.h"
#include "network/NetworkMonitor.h"
#include "network/PacketMonitor.h"
#include "onboarding/OnboardingService.h"
#include "overview/MemoryCleaner.h"
#include "platform/Port.h"
#include "platform/fake/FakeAppPaths.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeSecretStore.h"
#include "progression/MilestoneSound.h"
#include "progression/RigProfile.h"
#include "progression/RigProgress.h"
#include "progression/RigViewModel.h"
#include "storage/StorageHistory.h"
#include "storage/StorageLedger.h"
#include "storage/StorageReclaimer.h"
#include "tracer/FlowTracer.h"
#include "aiusage/APIFlowMonitor.h"

#include "core/SystemMonitor.h"
#include "app/UserSettings.h"
#include "fleet/PeerClient.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QRegularExpression>
#include <QUuid>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using kestrova::app::AppServices;
using kestrova::core::UserDefaults;
using kestrova::platform::AppPaths;
using kestrova::platform::ScopedPort;
using kestrova::platform::fake::FakeAppPaths;
using kestrova::platform::SecretStore;
using kestrova::platform::fake::FakeSecretStore;
using kestrova::test::LifecycleTrace;

namespace {

constexpr quint64 MiB = 1024 * 1024;

class AppServicesTest : public ::testing::Test {
protected:
    // root_ is declared first because the fake paths take its path, and both ports are replaced
    // before a case builds its AppServices. The random file name keeps settings from leaking
    // between cases.
    AppServicesTest()
        : paths_(std::make_shared<FakeAppPaths>(root_.path())), scopedPaths_(paths_),
          secrets_(std::make_shared<FakeSecretStore>()), scopedSecrets_(secrets_),
          defaults_(kestrova::test::tempRoot() + "/services-" + QUuid::createUuid().toString(QUuid::WithoutBraces) +
                    ".json") {}

    // Goes through the same keychain entry that the services read, and so into the fake store of
    // the innermost active port.
    void setToken(const QString& token) { kestrova::core::Keychain::save(token, "fleet-pairing-token"); }
    // The token is read off the main thread; the settings are applied when its answer is back.
    static void applyFleetSettings(AppServices& services) {
        // The spy must be connected before the call. wait() counts only signals that arrive after
        // it begins, which works because the answer comes back through the event loop. A failed
        // ASSERT leaves this helper only, not the calling case.
        QSignalSpy applied(&services, &AppServices::fleetSettingsApplied);
        services.applyFleetSettings();
        ASSERT_TRUE(applied.wait(5000));
    }

    // Each case starts from an empty profile and history, also when the cases share one process.
    QTemporaryDir root_;
    std::shared_ptr<FakeAppPaths> paths_;
    ScopedPort<AppPaths> scopedPaths_;
    std::shared_ptr<FakeSecretStore> secrets_;
    ScopedPort<SecretStore> scopedSecrets_;
    UserDefaults defaults_;
};

} // namespace

TEST_F(AppServicesTest, ConstructsEveryServiceInOrderAndStartsNothing) {
    // Must exist before the services, or their constructors would go unrecorded.
    LifecycleTrace trace;
    AppServices services(defaults_);
    EXPECT_EQ(trace.ending(" constructed"),
              (QStringList{"DiskMonitor", "NetworkMonitor", "PacketMonitor", "CacheManager", "LaunchItemsManager",
                           "SensorsMonitor", "PowerMonitor", "DiskIOMonitor", "DriveMonitor", "StorageLedger",
                           "StorageReclaimer", "UninstallerManager", "HealthWatchdog", "OnboardingService",
                           "RigProgress", "MilestoneSound", "AudioMonitor", "DisplayMonitor", "TokenLedger",
                           "UsageSourceStore", "FleetMonitor", "FleetBroadcaster", "ProviderUsageMonitor",
                           "BenchmarkEngine", "APIFlowMonitor", "FlowTracer", "AlertCenter", "AdvisorEngine"}));
    // If the trace holds nothing but the constructor entries, no service was started, loaded or
    // refreshed while the graph was built.
    EXPECT_EQ(trace.all().size(), trace.ending(" constructed").size()) << trace.all().join('\n').toStdString();
    EXPECT_FALSE(services.hasCoordinator());
    EXPECT_EQ(services.timedMonitors().size(), 13u);
    // Both sides are compared as TimedMonitor pointers, because that base may sit at another
    // address than the object itself. The list begins with the system monitor and ends with the
    // API flow monitor.
    EXPECT_EQ(services.timedMonitors().front(), static_cast<kestrova::core::TimedMonitor*>(&services.monitor()));
    EXPECT_EQ(services.timedMonitors().back(), static_cast<kestrova::core::TimedMonitor*>(&services.apiFlow()));
}

TEST_F(AppServicesTest, StartRunsItsStepsInOrder) {
    AppServices services(defaults_);
    // Three snapshots and a saved profile with one visited section are in place before start(),
    // which has to copy the count into the rig's stats and treat the user as returning.
    services.storage().setSnapshots(QList<kestrova::storage::StorageSnapshot>(3));
    kestrova::progression::RigProfile visited;
    visited.stats.sectionsVisited.insert("cpu");
    ASSERT_TRUE(kestrova::progression::RigProfile::write(visited, kestrova::progression::RigProfile::defaultURL()));
    LifecycleTrace trace;
    services.start();

    // The trace is narrowed to the services whose order is fixed. The profile is loaded before the
    // steps that read or change it, such as the repair, the adoption of a returning user and the
    // award. Both fleet services are stopped because there is neither a switch nor a token.
    const QStringList steps = trace.from({"ProviderUsageMonitor", "StorageLedger", "BenchmarkEngine", "RigProgress",
                                          "OnboardingService", "HealthWatchdog", "AlertCenter", "FleetBroadcaster",
                                          "FleetMonitor"});
    EXPECT_EQ(steps, (QStringList{"ProviderUsageMonitor start 900", "ProviderUsageMonitor refresh",
                                  "BenchmarkEngine loadHistory", "RigProgress load", "RigProgress repairBestComposite 0",
                                  "StorageLedger start", "OnboardingService adoptReturningUser true",
                                  "RigProgress award 0",
                                  "HealthWatchdog start", "AlertCenter start 10", "FleetBroadcaster stop",
                                  "FleetMonitor stop"}));
    // The monitors start only at the end, when the coordinator applies its first plan.
    const QStringList all = trace.all();
    // The last fleet step marks the end of the fixed sequence. If it were absent the index would
    // be -1 and the loop would check nothing, but the comparison above would already have failed.
    const qsizetype lastFleet = all.lastIndexOf("FleetMonitor stop");
    const QRegularExpression monitorStart("^(\\w+Monitor|TokenLedger|FlowTracer) start [0-9.]+$");
    for (qsizetype i = 0; i < lastFleet; ++i) {
        // This one matches the pattern too, but start() starts it directly with 900, ahead of the
        // coordinator.
        if (all[i].startsWith("ProviderUsageMonitor")) continue;
        EXPECT_FALSE(monitorStart.match(all[i]).hasMatch()) << all[i].toStdString();
    }
    EXPECT_EQ(services.tokens().roots, services.sources().transcriptRoots());
    EXPECT_EQ(services.rig().profile().stats.storageSnapshots, 3);
    EXPECT_TRUE(services.onboarding().brief().didGuidedPass);  // a returning user skips the welcome flow
    ASSERT_TRUE(services.hasCoordinator());
    EXPECT_TRUE(services.coordinator().isStarted());
    EXPECT_TRUE(services.coordinator().applied().has_value());
    EXPECT_TRUE(services.alerts().isRunning());
    services.coordinator().stop();
}

TEST_F(AppServicesTest, CallbacksReachTheirTargets) {
    // A clock that stands still: the chime's one-second gate lets exactly the first milestone through.
    ScopedPort<kestrova::platform::Clock> clock(std::make_shared<kestrova::platform::fake::FakeClock>());
    // A saved profile that already holds "first-reclaim" would not unlock it again, and the chime
    // expected below would not play.
    QFile::remove(kestrova::progression::RigProfile::defaultURL());
    AppServices services(defaults_);
    services.start();
    // Created after start() so that the startup steps stay out of the exact comparison below.
    LifecycleTrace trace;

    services.reclaimer().onReclaimed(100, 2); // unlocks "first-reclaim": the milestone chime
    services.cache().onReclaimed(5, 1);
    services.benchmarks().onRunRecorded(1234.5);
    services.uninstaller().onUninstalled(10, 3, true);
    services.cache().onScanCompleted();
    services.uninstaller().onScanCompleted();
    services.storage().onUserScanCompleted();
    EXPECT_EQ(trace.all(), (QStringList{"RigProgress recordReclaim 100 2", "MilestoneSound play",
                                        "RigProgress recordReclaim 5 1", "RigProgress recordBenchmark 1234.5",
                                        "RigProgress recordRemoval 10 3 true", "RigProgress recordScan cache",
                                        "RigProgress recordScan apps", "RigProgress recordScan storage"}));
    // The items are 2 from the reclaimer, 1 from the cache and 3 from the uninstaller, which makes
    // 6: a removal also counts as reclaimed items.
    EXPECT_EQ(services.rig().profile().stats.itemsReclaimed, 6);
    EXPECT_EQ(services.rig().profile().stats.appsUninstalled, 1);
    EXPECT_EQ(services.rig().profile().stats.bestComposite, 1234.5);
    EXPECT_EQ(services.rig().profile().stats.scanTypesCompleted, (QSet<QString>{"cache", "apps", "storage"}));

    // Each process has two rates, and the audio monitor must receive the second one, the writes:
    // 250.0 for 42 and 9.5 for 7.
    services.diskIO().setRatesByPid({{42, {1000.0, 250.0}}, {7, {0.0, 9.5}}});
    const QHash<qint32, double> writes = services.audio().writeRateProvider().rates;
    EXPECT_EQ(writes, (QHash<qint32, double>{{42, 250.0}, {7, 9.5}}));

    services.health().setIssues({{kestrova::health::HealthIssue::Kind::mainThreadStalled, kestrova::health::HealthSeverity::degraded,
                                   "The interface stopped responding for 5 seconds."}});
    // Asserted first because calling an empty std::function throws. The function is asked after
    // the issues were set, so it must return the current list and not one taken at startup.
    ASSERT_TRUE(services.alerts().healthIssues);
    EXPECT_EQ(services.alerts().healthIssues().size(), 1);

    services.onboarding().setUses({kestrova::core::MacUse::code, kestrova::core::MacUse::music});
    EXPECT_EQ(services.cache().uses,
              (QSet<kestrova::core::MacUse>{kestrova::core::MacUse::code, kestrova::core::MacUse::music}));

    // A sample without a GPU reading goes into the archive without a GPU value.
    const size_t gpuBefore = services.metricHistory().archive().gpu.values.size();
    services.monitor().onSample(40.0, 55.0);
    // Moves the pending sample into the archive at once, so the case need not wait for the
    // recorder's own time to write.
    services.metricHistory().flushNow();
    EXPECT_FALSE(services.metricHistory().archive().cpu.values.empty());
    EXPECT_EQ(services.metricHistory().archive().gpu.values.size(), gpuBefore);
    services.coordinator().stop();
}

TEST_F(AppServicesTest, MemoryFreedCountsAndAwards) {
    AppServices services(defaults_);
    services.start();
    LifecycleTrace trace;
    // Held by reference, so the checks below see each new total without asking for the profile
    // again.
    auto& stats = services.rig().profile().stats;

    // Freeing nothing must neither change the stats nor reach the rig, not even as an award of 0.
    services.memoryCleaner().onFreed(0);
    EXPECT_EQ(stats.memoryFreed, 0u);
    EXPECT_TRUE(trace.all().isEmpty());

    // 8 MiB earns 8 and 2 MiB earns 3, so the award is not simply the size in MiB. The total adds
    // up to 10 MiB while the best stays at 8 MiB, the larger single result.
    services.memoryCleaner().onFreed(8 * MiB);
    services.memoryCleaner().onFreed(2 * MiB);
    EXPECT_EQ(stats.memoryFreed, 10 * MiB);
    EXPECT_EQ(stats.bestMemoryFreed, 8 * MiB);
    EXPECT_EQ(trace.all(), (QStringList{"RigProgress award 8", "RigProgress award 3"}));
    services.coordinator().stop();
}

TEST_F(AppServicesTest, AlertRemediesReachTheShellAndTheProfile) {
    AppServices services(defaults_);
    services.start();
    LifecycleTrace trace;
    auto& alerts = services.alerts();
    // onRestart is only checked for being set; the other two are also called below.
    ASSERT_TRUE(alerts.onOpenSection && alerts.onRestart && alerts.onActioned);
    alerts.onOpenSection("memory");
    EXPECT_EQ(services.appState().selectionName(), "memory");
    // An unknown section name leaves the selection where it was.
    alerts.onOpenSection("no-such-section");
    EXPECT_EQ(services.appState().selectionName(), "memory");
    alerts.onActioned();
    EXPECT_EQ(services.rig().profile().stats.alertsActioned, 1);
    // The first actioned alert also earns First Responder, whose milestone plays the chime.
    EXPECT_EQ(trace.all(), (QStringList{"RigProgress award 20", "MilestoneSound play"}));
    services.coordinator().stop();
}

TEST_F(AppServicesTest, AnEmptyAdviceScanAfterAFullOneClearsABoard) {
    struct Case {
        std::vector<qint64> counts;
        qint64 cleared;
        qsizetype awards;
    };
    // Only a change from some advice to none clears a board. In 3, 0, 0 the first zero counts and
    // the second follows an empty scan, so the result is 1. In 0, 0 there was nothing to clear,
    // and 2, 0, 5, 0 clears two.
    const Case cases[] = {{{3, 0, 0}, 1, 1}, {{0, 0}, 0, 0}, {{2, 0, 5, 0}, 2, 2}};
    for (const Case& c : cases) {
        QFile::remove(kestrova::progression::RigProfile::defaultURL()); // each case starts from no record
        AppServices services(defaults_);
        services.start();
        // start() itself logs "RigProgress award 0", so a trace created earlier would count one
        // award too many.
        LifecycleTrace trace;
        for (const qint64 count : c.counts) services.advisor().onScanCompleted(count);
        EXPECT_EQ(services.rig().profile().stats.boardsCleared, c.cleared);
        EXPECT_EQ(trace.all().count("RigProgress award 0"), c.awards);
        // Each scan is recorded whether it found advice or not, so this count equals the number of
        // scans.
        EXPECT_EQ(trace.all().count("RigProgress recordScan optimize"), static_cast<qsizetype>(c.counts.size()));
        services.coordinator().stop();
    }
}

TEST_F(AppServicesTest, EarnedProgressOutlivesARestart) {
    QFile::remove(kestrova::progression::RigProfile::defaultURL());
    {
        // The inner scope ends this launch: its destructor has to write the pending progress
        // before the second AppServices loads the profile.
        AppServices services(defaults_);
        services.start();
        services.rig().visitSection("cpu");              // the dashboard's selection hook
        services.cache().onReclaimed(10 * MiB, 3);        // the cache cleaner moved three items to the Trash
        services.benchmarks().onRunRecorded(1043);        // a run was recorded
        services.coordinator().stop();
        // 15 for the day, 20 + 25 for the first reclaim, 190 + 50 for the first score.
        EXPECT_EQ(services.rig().profile().xp, 300);
    } // quitting writes what the last second earned
    AppServices again(defaults_);
    again.start();
    const auto& p = again.rig().profile();
    EXPECT_EQ(p.xp, 300); // the same day: no second launch payment
    EXPECT_EQ(p.stats.sectionsVisited, QSet<QString>{"cpu"});
    EXPECT_EQ(p.stats.itemsReclaimed, 3);
    EXPECT_EQ(p.stats.bytesReclaimed, 10 * MiB);
    EXPECT_EQ(p.stats.bestComposite, 1043);
    EXPECT_TRUE(p.unlocked.contains("first-reclaim") && p.unlocked.contains("first-benchmark"));
    // This set comes from the loaded profile, as nothing has been visited since the second start.
    EXPECT_EQ(again.rig().sectionsVisitedAtLaunch(), QSet<QString>{"cpu"});
    again.coordinator().stop();
}

TEST_F(AppServicesTest, ASecondStartOnTheSameDayKeepsTheProgress) {
    using kestrova::progression::RigProfile;
    // Both launches and the final read use this one file, so it has to be gone before the first
    // launch.
    const QString profilePath = RigProfile::defaultURL();
    QFile::remove(profilePath);
    // A storage history with one snapshot, as the program leaves it two minutes into a first launch.
    kestrova::storage::StorageSnapshot snapshot;
    // Whole seconds, one minute in the past, so the snapshot is recent but never ahead of the
    // clock.
    snapshot.takenAt = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - 60, Qt::UTC);
    snapshot.sizes.insert("system", 4096);
    // The history goes into the profile's folder, where the storage service of both launches finds
    // it.
    ASSERT_TRUE(kestrova::test::writeFile(QFileInfo(profilePath).dir().filePath("storage-history.json"),
                                          kestrova::storage::encodeStorageHistory({snapshot})));
    RigProfile first;
    for (int launch = 0; launch < 2; ++launch) {
        AppServices services(defaults_);
        // The start section's view is built, and mirrors the snapshot count, before the services start.
        kestrova::progression::RigViewModel view;
        // The order matters here: the view changes the rig's stats before start() has loaded the
        // saved profile. On the second launch this early change must not replace the stored
        // progress with an almost empty record.
        view.setRig(&services.rig());
        view.setStorage(&services.storage());
        view.syncStorageSnapshots();
        services.start();
        if (launch == 0) {
            services.rig().visitSection("cpu");
            services.rig().award(500);
            // A copy taken after the awards, as the services are destroyed at the end of each
            // pass. The second pass earns nothing by hand, so the file must still match it.
            first = services.rig().profile();
        }
        services.coordinator().stop();
    } // quitting writes what is still waiting to be saved
    QFile file(profilePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto saved = RigProfile::decode(file.readAll());
    ASSERT_TRUE(saved);
    // 500 from the award and 15 for the day make at least 515; milestones may add more, hence no
    // exact value.
    EXPECT_GE(first.xp, 515);
    EXPECT_EQ(saved->xp, first.xp);
    EXPECT_EQ(saved->stats.sectionsVisited, QSet<QString>{"cpu"});
    // The single snapshot is counted once, although the view and start() both mirror it on each
    // launch.
    EXPECT_EQ(saved->stats.storageSnapshots, 1);
    // Two launches on one day count as one day. The case therefore expects both to fall on the
    // same date.
    EXPECT_EQ(saved->stats.dayStreak, 1);
    ASSERT_TRUE(saved->firstSeen && first.firstSeen);
    // Compared in whole seconds, so a fraction lost in the saved form does not matter.
    EXPECT_EQ(saved->firstSeen->toSecsSinceEpoch(), first.firstSeen->toSecsSinceEpoch());
}

TEST_F(AppServicesTest, FleetPortRule) {
    struct Case {
        QVariant stored;
        quint16 port;
    };
    // Unset and 0 both give 0, which lets the system choose a port, and values that fit a port
    // pass unchanged. Others fall back to 51842 and are not cut to 16 bits, which would turn 70000
    // into 4464 and -1 into 65535.
    const Case cases[] = {{QVariant(), 0},
                          {QVariant::fromValue<qlonglong>(0), 0},
                          {QVariant::fromValue<qlonglong>(51842), 51842},
                          {QVariant::fromValue<qlonglong>(8080), 8080},
                          {QVariant::fromValue<qlonglong>(70000), 51842},
                          {QVariant::fromValue<qlonglong>(-1), 51842}};
    for (const Case& c : cases) {
        defaults_.setValue("fleetPort", c.stored);
        EXPECT_EQ(kestrova::fleet::fleetListenPort(defaults_), c.port) << c.stored.toString().toStdString();
    }
}

// The server that applyFleetSettings starts answers a peer with this computer's snapshot.
TEST_F(AppServicesTest, TheStartedServerServesThisComputersSnapshot) {
    // The token and the switch must both be stored before the settings are applied, since the
    // server needs the two of them.
    setToken("shared-secret");
    defaults_.setValue("fleetBroadcastEnabled", true);
    defaults_.setValue("fleetPort", QVariant::fromValue<qlonglong>(0)); // any free port
    AppServices services(defaults_);
    // The server comes up from this call alone, without start().
    applyFleetSettings(services);
    ASSERT_TRUE(services.broadcaster().isBroadcasting()) << services.broadcaster().lastError().toStdString();
    // The setting was 0, so the real port is known only after binding and has to be read back for
    // the client.
    ASSERT_NE(services.broadcaster().boundPort(), 0);

    std::optional<kestrova::fleet::FleetSnapshot> snapshot;
    bool done = false;
    // The client presents the same token as the server holds. The answer arrives through the event
    // loop, so done is set only while qWaitFor below is processing events.
    kestrova::fleet::PeerClient::fetch(QHostAddress::LocalHost, static_cast<quint16>(services.broadcaster().boundPort()),
                                       "shared-secret", &services, [&](std::optional<kestrova::fleet::FleetSnapshot> s) {
                                           snapshot = std::move(s);
                                           done = true;
                                       });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->version, 1);
    // The snapshot must carry this machine's own identity, which shows that the local server
    // answered.
    EXPECT_EQ(snapshot->machineID, kestrova::fleet::FleetBroadcaster::hostIdentity());
    EXPECT_FALSE(snapshot->name.isEmpty());
    EXPECT_GT(snapshot->processCount, 0);
}

TEST_F(AppServicesTest, FleetServesOnlyWithSwitchAndTokenAndPollsWithAToken) {
    AppServices services(defaults_);
    // Asks the coordinator anew on each call. The demand follows serving, not polling, so
    // collecting for peers stops when the server does.
    const auto fleetDemand = [&] {
        return services.coordinator().demandedSurfaces().contains(kestrova::core::MonitorSurface::fleetBroadcast);
    };

    defaults_.setValue("fleetBroadcastEnabled", true);
    applyFleetSettings(services);  // switch on, no token
    EXPECT_FALSE(services.broadcaster().isBroadcasting());
    EXPECT_FALSE(services.fleet().isPolling());
    EXPECT_FALSE(fleetDemand());

    // Now both conditions hold, so the server runs and the coordinator is told that peers need
    // data.
    setToken("shared-secret");
    applyFleetSettings(services);
    EXPECT_TRUE(services.broadcaster().isBroadcasting());
    EXPECT_TRUE(fleetDemand());

    // Serving needs the switch and the token, but polling needs the token alone. Turning the
    // switch off ends the first and leaves the second running.
    defaults_.setValue("fleetBroadcastEnabled", false);
    applyFleetSettings(services);  // switch off, token kept
    EXPECT_FALSE(services.broadcaster().isBroadcasting());
    EXPECT_FALSE(fleetDemand());
    EXPECT_TRUE(services.fleet().isPolling());
    EXPECT_DOUBLE_EQ(services.fleet().interval(), 5.0);
}

TEST_F(AppServicesTest, ALegacyPlainTokenMovesIntoTheKeyring) {
    // The token starts out as plain text in the settings with an empty keyring, as an old profile
    // would have it.
    defaults_.setValue("fleetToken", QString("old-token"));
    AppServices services(defaults_);
    applyFleetSettings(services);
    EXPECT_TRUE(services.fleet().isPolling());
    // After the move the plain copy is gone and the keyring holds the only one, so the flag
    // checked below is what tells a later launch that a token exists.
    EXPECT_FALSE(defaults_.contains("fleetToken"));
    EXPECT_EQ(kestrova::core::Keychain::read("fleet-pairing-token"), QString("old-token"));
    EXPECT_EQ(defaults_.boolValue("fleetPairingTokenStored"), true); // the next launch knows to ask
}

TEST_F(AppServicesTest, ALegacyTokenStaysUntilTheKeyringIsSeenToHoldIt) {
    auto secrets = std::make_shared<FakeSecretStore>();
    // Covers the fixture's store until the end of this case, so the failure can be switched on and
    // off here.
    ScopedPort<SecretStore> scoped(secrets);
    // The save is discarded, so reading the token back finds nothing. The plain copy must then
    // stay, and polling goes on with it.
    secrets->dropSaves = true;
    defaults_.setValue("fleetToken", QString("old-token"));
    AppServices services(defaults_);
    applyFleetSettings(services);
    EXPECT_EQ(defaults_.stringValue("fleetToken"), QString("old-token")); // not lost
    EXPECT_TRUE(services.fleet().isPolling());
    secrets->dropSaves = false;
    // The same call tries the move again; once the keyring returns the token, the plain copy may
    // go.
    applyFleetSettings(services);
    EXPECT_FALSE(defaults_.contains("fleetToken"));
    EXPECT_EQ(kestrova::core::Keychain::read("fleet-pairing-token"), QString("old-token"));
}

// A locked keyring answers a read with an unlock prompt, so launch asks it only for a user who paired.
TEST_F(AppServicesTest, LaunchAsksTheKeyringOnlyWhenTheSettingsSayItHoldsAToken) {
    // keyringCalls counts every call the launch makes to the store, and storedFlagAfter is empty
    // where the flag must remain unset. The name appears in failure messages.
    struct Case {
        const char* name;
        QVariant legacy;
        QVariant storedFlag;
        bool inKeyring;
        int keyringCalls;
        bool polls;
        std::optional<bool> storedFlagAfter;
    };
    // The flag decides whether the keyring is asked. A token in the keyring without the flag stays
    // unused with 0 calls, while a flag without a token costs 1 call and is then set to false, so
    // that the following launch does not ask.
    const Case cases[] = {
        {"nothing stored", {}, {}, false, 0, false, std::nullopt},
        {"a keyring token no load has seen", {}, {}, true, 0, false, std::nullopt},
        {"a legacy plain token, served as it stands", QString("old-token"), {}, false, 0, true, std::nullopt},
        {"a stored token", {}, true, true, 1, true, true},
        {"a flag whose token was removed", {}, true, false, 1, false, false},
    };
    for (const Case& c : cases) {
        auto secrets = std::make_shared<FakeSecretStore>();
        ScopedPort<SecretStore> scoped(secrets);
        if (c.inKeyring) kestrova::core::Keychain::save("shared-secret", "fleet-pairing-token");
        // Read after the token is saved, because that save is itself a call and must not be
        // charged to the launch.
        const int callsBefore = secrets->calls();
        UserDefaults defaults(kestrova::test::tempRoot() + "/launch-" +
                              QUuid::createUuid().toString(QUuid::WithoutBraces) + ".json");
        defaults.setValue("fleetToken", c.legacy);
        defaults.setValue("fleetPairingTokenStored", c.storedFlag);
        defaults.setValue("fleetBroadcastEnabled", true);

        AppServices services(defaults);
        QSignalSpy applied(&services, &AppServices::fleetSettingsApplied);
        services.start();
        // start() may have applied the settings before it returned, when no keyring read was
        // needed. wait() sees only later signals, so the count is checked first.
        ASSERT_TRUE(applied.count() > 0 || applied.wait(5000)) << c.name;
        EXPECT_EQ(secrets->calls() - callsBefore, c.keyringCalls) << c.name;
        EXPECT_EQ(services.fleet().isPolling(), c.polls) << c.name;
        // The broadcast switch is on in every case, so serving depends on the token alone and
        // matches polling.
        EXPECT_EQ(services.broadcaster().isBroadcasting(), c.polls) << c.name;
        EXPECT_EQ(defaults.boolValue("fleetPairingTokenStored"), c.storedFlagAfter) << c.name;
        // Moved only by the fleet's own apply.
        EXPECT_EQ(defaults.value("fleetToken").toString().toStdString(), c.legacy.toString().toStdString())
            << c.name;
        services.coordinator().stop();
    }
}

TEST_F(AppServicesTest, ReloadRescansOnlyWhenTheTranscriptRootsChanged) {
    AppServices services(defaults_);
    services.start();
    {
        LifecycleTrace trace;
        bool done = false;
        services.reloadUsageSources([&] { done = true; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 20000)); // the rescan runs off the main thread
        // The roots are the same as at start(), so the ledger's costly rescan is skipped and only
        // the provider usage is refreshed.
        EXPECT_EQ(trace.all(), QStringList{"ProviderUsageMonitor refresh"});
    }
    {
        // Lives until the end of the block, so the folder still exists while the rescan reads it.
        QTemporaryDir folder;
        // addFolder returns an error or nothing; an empty result means the folder was accepted.
        ASSERT_EQ(services.sources().addFolder(QUrl::fromLocalFile(folder.path()), QString("Server"),
                                               kestrova::aiusage::TranscriptFormat::claudeCode),
                  std::nullopt);
        // Created after addFolder, so the trace shows what the reload does and not what adding a
        // source does.
        LifecycleTrace trace;
        bool done = false;
        services.reloadUsageSources([&] { done = true; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 20000)); // the rescan runs off the main thread
        // The rescan is logged ahead of the refresh, and it happens because the added folder
        // changed the list of roots.
        EXPECT_EQ(trace.all(), (QStringList{"TokenLedger rescanAll", "ProviderUsageMonitor refresh"}));
        // One root was there before, and the new folder is appended behind it.
        ASSERT_EQ(services.tokens().roots.size(), 2);
        EXPECT_EQ(services.tokens().roots.back().url, QUrl::fromLocalFile(folder.path()));
        EXPECT_EQ(services.tokens().roots, services.sources().transcriptRoots());
    }
    services.coordinator().stop();
}

TEST_F(AppServicesTest, StoppingAllMonitorsLeavesNoTimerRunning) {
    AppServices services(defaults_);
    services.start();
    // start() has started this timer, which makes the null check at the end meaningful.
    ASSERT_NE(services.providerUsage().timer(), nullptr);
    // Also starts the monitors that the coordinator's plan left off, so stop() has to reach each
    // of them and not only those it started itself.
    for (auto* monitor : services.timedMonitors()) monitor->start(5);
    services.coordinator().stop();
    EXPECT_FALSE(services.disk().isRunning());
    EXPECT_FALSE(services.network().isRunning());
    EXPECT_FALSE(services.packets().isRunning());
    EXPECT_FALSE(services.sensors().isRunning());
    EXPECT_FALSE(services.power().isRunning());
    EXPECT_FALSE(services.diskIO().isRunning());
    EXPECT_FALSE(services.drives().isRunning());
    EXPECT_FALSE(services.audio().isRunning());
    EXPECT_FALSE(services.displays().isRunning());
    EXPECT_FALSE(services.tokens().isRunning());
    EXPECT_FALSE(services.tracer().isRunning());
    EXPECT_FALSE(services.apiFlow().isRunning());
    // Provider usage is started by start() directly, yet stopping the coordinator must end its
    // timer as well.
    EXPECT_EQ(services.providerUsage().timer(), nullptr);
}
