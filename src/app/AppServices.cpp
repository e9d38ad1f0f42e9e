/*
 * Builds and owns the program's long-lived services and wires them together, so that the services
 * themselves need not know each other. The constructor creates them in dependency order; start()
 * loads the saved records, installs the callbacks that turn finished work into progress, and then
 * lets the coordinator start up. The coordinator is made on first use and works on plain pointers
 * to the monitors held here. The fleet and usage methods at the end re-apply settings while the
 * program runs. Callbacks mostly hold a QPointer, so one that fires after its target has gone does
 * nothing.
 */
#include "app/AppServices.h"

#include "app/AppState.h"
#include "app/LegalService.h"
#include "app/NavItem.h"
#include "app/Relaunch.h"
#include "app/UpdaterService.h"
#include "app/UserSettings.h"
#include "aiusage/APIFlowMonitor.h"
#include "aiusage/LedgerCheckpoint.h"
#include "aiusage/ProviderUsageMonitor.h"
#include "aiusage/TokenLedger.h"
#include "aiusage/UsageSourceStore.h"
#include "alerts/AdvisorEngine.h"
#include "alerts/AlertCenter.h"
#include "benchmark/BenchmarkEngine.h"
#include "cleanup/CacheManager.h"
#include "cleanup/LaunchItemsManager.h"
#include "cleanup/UninstallerManager.h"
#include "core/LoginItemManager.h"
#include "core/MetricHistoryRecorder.h"
#include "core/MonitorCoordinator.h"
#include "core/ProcessManager.h"
#include "core/SystemMonitor.h"
#include "core/UserDefaults.h"
#include "disks/DiskIOMonitor.h"
#include "disks/DiskMonitor.h"
#include "disks/DriveMonitor.h"
#include "fleet/FleetBroadcaster.h"
#include "fleet/FleetMonitor.h"
#include "fleet/FleetPairingToken.h"
#include "fleet/FleetSection.h"
#include "fleet/FleetSnapshotBuilder.h"
#include "hardware/AudioMonitor.h"
#include "hardware/DisplayMonitor.h"
#include "hardware/PowerMonitor.h"
#include "hardware/SensorsMonitor.h"
#include "health/HealthWatchdog.h"
#include "network/NetworkMonitor.h"
#include "network/PacketMonitor.h"
#include "onboarding/OnboardingService.h"
#include "core/CPUTopology.h"
#include "overview/MemoryCleaner.h"
#include "platform/AudioSystem.h"
#include "platform/Port.h"
#include "platform/ProcessOpenFiles.h"
#include "platform/SocketSampleSource.h"
#include "progression/MilestoneSound.h"
#include "progression/RigProfile.h"
#include "progression/RigProgress.h"
#include "storage/StorageLedger.h"
#include "storage/StorageReclaimer.h"
#include "tracer/FlowTracer.h"

#include <QPointer>

namespace kestrova::app {

AppServices& AppServices::shared() {
    // A function-local static is created exactly once, even when first reached from two threads.
    static AppServices* services = new AppServices(core::UserDefaults::standard());
    return *services;
}

// The order matters: several services take references to earlier ones, such as the tracer to the
// system, network and disk I/O monitors, and the alerts to the token ledger and the provider
// usage. A new service has to come after everything it is given.
AppServices::AppServices(core::UserDefaults& defaults, QObject* parent) : QObject(parent), defaults_(defaults) {
    monitor_ = std::make_unique<core::SystemMonitor>();
    disk_ = std::make_unique<disks::DiskMonitor>();
    network_ = std::make_unique<network::NetworkMonitor>();
    packets_ = std::make_unique<network::PacketMonitor>();
    cache_ = std::make_unique<cleanup::CacheManager>();
    launchItems_ = std::make_unique<cleanup::LaunchItemsManager>();
    sensors_ = std::make_unique<hardware::SensorsMonitor>();
    power_ = std::make_unique<hardware::PowerMonitor>();
    metricHistory_ = std::make_unique<core::MetricHistoryRecorder>(core::MetricHistoryRecorder::defaultPath());
    diskIO_ = std::make_unique<disks::DiskIOMonitor>();
    drives_ = std::make_unique<disks::DriveMonitor>();
    storage_ = std::make_unique<storage::StorageLedger>();
    reclaimer_ = std::make_unique<storage::StorageReclaimer>();
    uninstaller_ = std::make_unique<cleanup::UninstallerManager>();
    login_ = std::make_unique<core::LoginItemManager>();
    processManager_ = std::make_unique<core::ProcessManager>();
    memoryCleaner_ = std::make_unique<overview::MemoryCleaner>();
    health_ = std::make_unique<health::HealthWatchdog>();
    appState_ = std::make_unique<AppState>();
    onboarding_ = std::make_unique<onboarding::OnboardingService>(defaults_);
    // The welcome and the guide name sections by their raw names; the shell selects and describes them.
    onboarding_->selectSection = [this](const QString& raw) {
        appState_->setSelectionName(raw);
    };
    onboarding_->describeSection = [](const QString& raw) {
        // A name that matches no section is described as the rig section, so the guide always has
        // a title and a symbol to show.
        const NavItem item = NavItem::fromRawValue(raw).value_or(NavItem::rig);
        return QVariantMap{{"sectionTitle", item.title()},
                           {"symbol", item.symbol()},
                           {"tint", item.tint()},
                           {"explanation", item.explanation()}};
    };
    legal_ = std::make_unique<LegalService>(defaults_);
    rig_ = std::make_unique<progression::RigProgress>(progression::RigProfile::defaultURL());
    milestoneSound_ = std::make_unique<progression::MilestoneSound>(defaults_);
    audio_ = std::make_unique<hardware::AudioMonitor>(hardware::AudioMonitorReaders{
        platform::portShared<platform::AudioSystem>(), platform::portShared<platform::ProcessOpenFiles>()});
    displays_ = std::make_unique<hardware::DisplayMonitor>();
    tokens_ = std::make_unique<aiusage::TokenLedger>(aiusage::LedgerCheckpoint::fileURL());
    sources_ = std::make_unique<aiusage::UsageSourceStore>(defaults_);
    fleet_ = std::make_unique<fleet::FleetMonitor>();
    broadcaster_ = std::make_unique<fleet::FleetBroadcaster>();
    updater_ = std::make_unique<UpdaterService>();
    // The coordinator stays absent until first use.
    providerUsage_ = std::make_unique<aiusage::ProviderUsageMonitor>(*sources_);
    benchmarks_ = std::make_unique<benchmark::BenchmarkEngine>(*monitor_);
    // The AI connections read the same socket source as the network monitor, so one reader holds the
    // kernel's destroy groups.
    apiFlow_ = std::make_unique<aiusage::APIFlowMonitor>(*network_, platform::portShared<platform::SocketSampleSource>());
    tracer_ = std::make_unique<tracer::FlowTracer>(*monitor_, *network_, *diskIO_);
    alerts_ = std::make_unique<alerts::AlertCenter>(*monitor_, *cache_, *tokens_, *providerUsage_);
    alerts_->setDefaults(&defaults_);
    advisor_ = std::make_unique<alerts::AdvisorEngine>(*monitor_, *disk_, *cache_, *sensors_, *power_, *launchItems_);

    // The sampler takes the core-to-cluster map through a provider, so the core stays below overview.
    monitor_->setClusterByCoreProvider([] { return core::CPUTopology::current().clusterByCore; });
}

// The applier installed by start() is static and captures a plain this, so it must not outlive the
// container.
AppServices::~AppServices() { fleet::FleetSection::setSettingsApplier({}); }

// The first call builds it, so code that merely wants to notify an existing coordinator should ask
// hasCoordinator() first. During launch the first call can come from applyFleetToken, ahead of
// startUp().
core::MonitorCoordinator& AppServices::coordinator() {
    if (!coordinator_) {
        core::MonitorRegistry registry;
        registry.system = monitor_.get();
        registry.network = network_.get();
        registry.packets = packets_.get();
        registry.disk = disk_.get();
        registry.sensors = sensors_.get();
        registry.power = power_.get();
        registry.diskIO = diskIO_.get();
        registry.drives = drives_.get();
        registry.audio = audio_.get();
        registry.displays = displays_.get();
        registry.tokens = tokens_.get();
        registry.tracer = tracer_.get();
        registry.apiFlow = apiFlow_.get();
        QPointer<core::SystemMonitor> monitor = monitor_.get();
        registry.setSystemDetail = [monitor](core::ProcessDetail detail) {
            if (monitor) monitor->setProcessDetail(detail);
        };
        // Lets the coordinator stop the services through this container, including the provider
        // usage timer, which has no entry in the registry.
        registry.stopAll = [this] { stopAllMonitors(); };
        coordinator_ = std::make_unique<core::MonitorCoordinator>(std::move(registry), defaults_);
        // The delegate sets its provider in its constructor, usually before any coordinator
        // exists, so the stored one is handed over here.
        if (windowsVisible_) coordinator_->setWindowsVisibleProvider(windowsVisible_);
    }
    return *coordinator_;
}

void AppServices::setWindowsVisibleProvider(std::function<bool()> provider) {
    // Stored as well as forwarded, so it takes effect whether the coordinator is created before or
    // after this call. An empty function withdraws the provider.
    windowsVisible_ = std::move(provider);
    if (coordinator_) coordinator_->setWindowsVisibleProvider(windowsVisible_);
}

void AppServices::start() {
    // The ledger gets its folders before the coordinator starts up the monitors, the ledger among
    // them.
    tokens_->roots = sources_->transcriptRoots();
    providerUsage_->start(900);
    // The profile is loaded before the storage ledger starts: the ledger's first snapshot count reaches the
    // profile through the views, and must land in the user's record, not in the empty one before it.
    benchmarks_->loadHistory();
    rig_->load();
    // Needs both loads above: it checks the profile's best composite against the benchmark
    // history.
    rig_->repairBestComposite(benchmarks_->history());
    storage_->start();
    // A profile that already lists visited sections marks a returning user, so this too has to
    // follow the load.
    onboarding_->adoptReturningUser(!rig_->profile().stats.sectionsVisited.isEmpty());
    // The present uses are copied once here; onUsesChanged passes on later changes through
    // syncCacheUses.
    cache_->uses = onboarding_->brief().uses;
    QPointer<AppServices> self = this;
    onboarding_->onUsesChanged = [self] {
        if (self) self->syncCacheUses();
    };
    const qint64 snapshots = storage_->snapshotCount();
    // The count is a level, not a sum, so it is overwritten. If the profile says 3 and the ledger
    // 5, it becomes 5; if they agree, the profile is left alone.
    if (snapshots != rig_->profile().stats.storageSnapshots) {
        rig_->profile().stats.storageSnapshots = snapshots;
        // Adds no points, but sends the changed statistics through the same call as a paid award.
        rig_->award(0);
    }
    // Done before the coordinator starts up, so the samples that follow find their receivers in
    // place.
    installCallbacks();
    health_->start();
    QPointer<health::HealthWatchdog> health = health_.get();
    // A watchdog that has gone reads as no issues rather than as an error.
    alerts_->healthIssues = [health] { return health ? health->issues() : QList<health::HealthIssue>{}; };
    alerts_->start(10);
    // The fleet section re-applies after each saved token, switch or port change.
    fleet::FleetSection::setSettingsApplier([this] { applyFleetSettings(); });
    applyFleetSettingsAtLaunch();
    // Comes last, when the records, the callbacks and any fleet demand already known are in place.
    coordinator().startUp();
}

// Each callback replaces the one its service held before. The targets are captured as QPointers
// because the services are destroyed one after another, and a late report may find its receiver
// already gone.
void AppServices::installCallbacks() {
    QPointer<progression::RigProgress> rig = rig_.get();
    reclaimer_->onReclaimed = [rig](quint64 bytes, qint64 items) {
        if (rig) rig->recordReclaim(bytes, items);
    };
    cache_->onReclaimed = [rig](quint64 bytes, qint64 items) {
        if (rig) rig->recordReclaim(bytes, items);
    };
    benchmarks_->onRunRecorded = [rig](std::optional<double> score) {
        if (rig) rig->recordBenchmark(score);
    };
    QPointer<progression::MilestoneSound> sound = milestoneSound_.get();
    rig_->onMilestone = [sound] {
        if (sound) sound->play();
    };
    QPointer<AppServices> self = this;
    monitor_->onSample = [self](double cpu, double memory) {
        if (self) self->recordSample(cpu, memory);
    };
    memoryCleaner_->onFreed = [self](quint64 bytes) {
        if (self) self->recordMemoryFreed(bytes);
    };
    uninstaller_->onUninstalled = [rig](quint64 bytes, qint64 items, bool removedApp) {
        if (rig) rig->recordRemoval(bytes, items, removedApp);
    };
    QPointer<disks::DiskIOMonitor> diskIO = diskIO_.get();
    audio_->writeRateProvider = [diskIO] {
        hardware::WriteRates rates;
        if (!diskIO) return rates;
        const auto& byPid = diskIO->ratesByPid();
        // The map holds a pair for each process and the audio monitor wants just the second value,
        // the write rate.
        for (auto it = byPid.cbegin(); it != byPid.cend(); ++it) rates.rates.insert(it.key(), it.value().second);
        // Refused processes travel apart from the rates, so a process that could not be read is
        // not taken for one that writes nothing. Without the disk monitor both stay empty.
        rates.refused = diskIO->refusedPids();
        return rates;
    };
    cache_->onScanCompleted = [rig] {
        if (rig) rig->recordScan(progression::RigScanKind::cache);
    };
    uninstaller_->onScanCompleted = [rig] {
        if (rig) rig->recordScan(progression::RigScanKind::apps);
    };
    storage_->onUserScanCompleted = [rig] {
        if (rig) rig->recordScan(progression::RigScanKind::storage);
    };
    advisor_->onScanCompleted = [self](qint64 count) {
        if (self) self->recordAdvisorScan(count);
    };
    // The banners' remedies that the alerts cannot reach from below the app: sections travel by raw name.
    QPointer<AppState> state = appState_.get();
    alerts_->onOpenSection = [state](const QString& section) {
        if (!state) return;
        // An unknown name is ignored here and the selection stays, unlike describeSection, which
        // falls back to the rig section.
        if (const auto item = NavItem::fromRawValue(section)) state->setSelection(*item);
    };
    alerts_->onRestart = [] { relaunchApplication(); };
    alerts_->onActioned = [rig] {
        if (!rig) return;
        // The count goes up before the award, so the award already sees this action in the
        // statistics.
        rig->profile().stats.alertsActioned += 1;
        rig->award(20);
    };
}

// The cache manager holds its own copy of the uses, so it has to be refreshed when the brief
// changes.
void AppServices::syncCacheUses() { cache_->uses = onboarding_->brief().uses; }

void AppServices::recordSample(double cpu, double memory) {
    if (!metricHistory_) return;
    // The graphics figure is optional: without a power monitor the sample is still recorded, with
    // that value absent.
    metricHistory_->record(cpu, memory, power_ ? power_->gpuUsage() : std::nullopt);
}

void AppServices::recordMemoryFreed(quint64 bytes) {
    // A cleaning that freed nothing leaves the totals and the best value alone and earns no
    // points.
    if (bytes == 0 || !rig_) return;
    auto& stats = rig_->profile().stats;
    progression::addSaturating(stats.memoryFreed, bytes);
    // The best single result never falls: after a best of 500 bytes, freeing 300 adds 300 to the
    // total and keeps 500, while freeing 700 raises it to 700.
    stats.bestMemoryFreed = std::max(stats.bestMemoryFreed, bytes);
    rig_->award(progression::xpForFreedMemory(bytes));
}

// The flag remembers whether a scan since the last cleared board found something. Counts of 3, 0
// and 0 clear one board: the first sets the flag, the second counts the board and resets it, and
// the third changes no board.
void AppServices::recordAdvisorScan(qint64 count) {
    if (!rig_) return;
    rig_->recordScan(progression::RigScanKind::optimize);
    if (count > 0) {
        rig_->sawQuests = true;
    } else if (rig_->sawQuests) {
        // A board is cleared when a scan finds nothing after an earlier one found something.
        rig_->sawQuests = false;
        progression::addSaturating(rig_->profile().stats.boardsCleared, qint64(1));
        rig_->award(0);
    }
}

// Holds the same monitors as the registry built in coordinator(). A new one belongs in both
// places, or the coordinator may run a monitor that stopAllMonitors never stops.
std::vector<core::TimedMonitor*> AppServices::timedMonitors() const {
    return {monitor_.get(), disk_.get(),   network_.get(), packets_.get(),  sensors_.get(),
            power_.get(),   diskIO_.get(), drives_.get(),  audio_.get(),    displays_.get(),
            tokens_.get(),  tracer_.get(), apiFlow_.get()};
}

void AppServices::stopAllMonitors() {
    for (core::TimedMonitor* monitor : timedMonitors()) monitor->stop();
    // Provider usage is not in the list above, so its timer is stopped by hand. The timer may be
    // null, and it is dropped only after it has been stopped.
    if (QTimer* timer = providerUsage_->timer()) timer->stop();
    providerUsage_->invalidateTimer();
}

void AppServices::applyFleetSettings() {
    // The token arrives through a callback, so callers must not expect the settings to be in force
    // on return; fleetSettingsApplied tells when they are.
    fleet::loadFleetPairingTokenLater(defaults_, this, [this](const QString& token) { applyFleetToken(token); });
}

void AppServices::applyFleetSettingsAtLaunch() {
    // A keyring read at launch brings up the unlock prompt of a locked keyring at login, so only a user
    // who has paired gets one. A legacy plain token serves as it stands; the fleet's next apply moves it.
    if (const QString legacy = fleet::legacyFleetPairingToken(defaults_); !legacy.isEmpty()) {
        applyFleetToken(legacy);
    } else if (fleet::fleetPairingTokenStored(defaults_)) {
        applyFleetSettings();
    } else {
        // The empty token still takes the common path, which withdraws the broadcast demand, stops
        // both fleet services and emits the signal.
        applyFleetToken({});
    }
}

void AppServices::applyFleetToken(const QString& token) {
    // Broadcasting needs both the switch and a token. With a token and the switch off, this
    // machine sends nothing but still polls its peers; without a token both stop, whatever the
    // switch says.
    const bool broadcast = settings::fleetBroadcastEnabled(defaults_) && !token.isEmpty();
    const quint16 port = fleet::fleetListenPort(defaults_);
    // Raised before the broadcaster starts, so the coordinator knows of the need before the first
    // snapshot is built, and withdrawn when broadcasting is off.
    coordinator().setDemand(core::MonitorSurface::fleetBroadcast, broadcast);
    if (broadcast) {
        // The provider owns nothing; every service it reads lives as long as the container.
        core::SystemMonitor* monitor = monitor_.get();
        network::NetworkMonitor* network = network_.get();
        hardware::SensorsMonitor* sensors = sensors_.get();
        hardware::PowerMonitor* power = power_.get();
        broadcaster_->start(port, token, [monitor, network, sensors, power] {
            return fleet::FleetSnapshotBuilder::build(*monitor, *network, *sensors, *power);
        });
    } else {
        broadcaster_->stop();
    }
    // Polling peers needs only the token, not the broadcast switch.
    if (!token.isEmpty()) {
        fleet_->start(token, 5);
    } else {
        fleet_->stop();
    }
    // Emitted on every path, so a listener also learns that the fleet has been turned off.
    emit fleetSettingsApplied();
}

// Provider usage is refreshed after the ledger has caught up with changed folders, not beside it.
// If the container goes away during the rescan, done is not called.
void AppServices::reloadUsageSources(std::function<void()> done) {
    QPointer<AppServices> self = this;
    auto refresh = [self, done = std::move(done)] {
        if (!self) return;
        self->providerUsage_->refresh(done);
    };
    const QList<aiusage::TranscriptRoot> roots = sources_->transcriptRoots();
    // A full rescan is made only when the folders differ; a change to other source settings goes
    // straight to the refresh.
    if (roots != tokens_->roots) {
        tokens_->roots = roots;
        tokens_->rescanAll(std::move(refresh));
    } else {
        refresh();
    }
}

// Lighter than reloadUsageSources: the folders are not read again, just the rollups recomputed,
// and the provider refresh follows once they are ready. Here too done is dropped if the container
// has gone.
void AppServices::refreshUsage(std::function<void()> done) {
    QPointer<AppServices> self = this;
    tokens_->recomputeRollups([self, done = std::move(done)] {
        if (self) self->providerUsage_->refresh(done);
    });
}

} // namespace kestrova::app
