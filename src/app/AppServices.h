#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

namespace kestrova::core {
class UserDefaults;
class SystemMonitor;
class MetricHistoryRecorder;
class LoginItemManager;
class ProcessManager;
class MonitorCoordinator;
class TimedMonitor;
}
namespace kestrova::overview { class MemoryCleaner; }
namespace kestrova::disks { class DiskMonitor; class DiskIOMonitor; class DriveMonitor; }
namespace kestrova::network { class NetworkMonitor; class PacketMonitor; }
namespace kestrova::cleanup { class CacheManager; class LaunchItemsManager; class UninstallerManager; }
namespace kestrova::hardware { class SensorsMonitor; class PowerMonitor; class AudioMonitor; class DisplayMonitor; }
namespace kestrova::storage { class StorageLedger; class StorageReclaimer; }
namespace kestrova::health { class HealthWatchdog; }
namespace kestrova::onboarding { class OnboardingService; }
namespace kestrova::progression { class RigProgress; class MilestoneSound; }
namespace kestrova::aiusage { class TokenLedger; class UsageSourceStore; class ProviderUsageMonitor; class APIFlowMonitor; }
namespace kestrova::fleet { class FleetMonitor; class FleetBroadcaster; }
namespace kestrova::tracer { class FlowTracer; }
namespace kestrova::alerts { class AlertCenter; class AdvisorEngine; }
namespace kestrova::benchmark { class BenchmarkEngine; }

namespace kestrova::app {

class AppState;
class LegalService;
class UpdaterService;

// Owns every long-lived service. The constructor creates them in a fixed order and hands the few that
// read others their references; start() wires the callbacks and starts the long-running ones. Main
// thread only; the program's one container is shared(), created on first use in main() after the
// single-instance check.
class AppServices : public QObject {
    Q_OBJECT
public:
    static AppServices& shared();

    explicit AppServices(core::UserDefaults& defaults, QObject* parent = nullptr);
    ~AppServices() override;

    // Wiring and start-up; called once when launching has finished.
    void start();

    // Created on first use, with this container's monitors.
    core::MonitorCoordinator& coordinator();
    bool hasCoordinator() const { return coordinator_ != nullptr; }
    // Whether a titled window of the program is visible; the delegate sets it before start().
    void setWindowsVisibleProvider(std::function<bool()> provider);

    // The thirteen sampling monitors, in stop order.
    std::vector<core::TimedMonitor*> timedMonitors() const;
    // Stops each of them, then drops the provider usage timer (the coordinator's stop calls this).
    void stopAllMonitors();
    // Reads the fleet settings and the pairing token and (re)starts or stops serving and polling, once the
    // keyring has answered (on its own thread: a locked keyring never holds the window), then emits
    // fleetSettingsApplied. The fleet's own entry (its section, a changed setting); start() uses
    // applyFleetSettingsAtLaunch().
    void applyFleetSettings();
    // After the AI usage sources changed: rescan only when the transcript roots differ, then refresh
    // the provider usage either way. `done` runs on the main thread at the end.
    void reloadUsageSources(std::function<void()> done = {});
    void refreshUsage(std::function<void()> done = {});

signals:
    void fleetSettingsApplied();

public:

    // Callback targets (public for the callbacks and tests).
    void syncCacheUses();
    void recordSample(double cpu, double memory);
    void recordMemoryFreed(quint64 bytes);
    void recordAdvisorScan(qint64 count);

    core::UserDefaults& defaults() const { return defaults_; }
    core::SystemMonitor& monitor() const { return *monitor_; }
    disks::DiskMonitor& disk() const { return *disk_; }
    network::NetworkMonitor& network() const { return *network_; }
    network::PacketMonitor& packets() const { return *packets_; }
    cleanup::CacheManager& cache() const { return *cache_; }
    cleanup::LaunchItemsManager& launchItems() const { return *launchItems_; }
    hardware::SensorsMonitor& sensors() const { return *sensors_; }
    hardware::PowerMonitor& power() const { return *power_; }
    core::MetricHistoryRecorder& metricHistory() const { return *metricHistory_; }
    disks::DiskIOMonitor& diskIO() const { return *diskIO_; }
    disks::DriveMonitor& drives() const { return *drives_; }
    storage::StorageLedger& storage() const { return *storage_; }
    storage::StorageReclaimer& reclaimer() const { return *reclaimer_; }
    cleanup::UninstallerManager& uninstaller() const { return *uninstaller_; }
    core::LoginItemManager& login() const { return *login_; }
    core::ProcessManager& processManager() const { return *processManager_; }
    overview::MemoryCleaner& memoryCleaner() const { return *memoryCleaner_; }
    health::HealthWatchdog& health() const { return *health_; }
    AppState& appState() const { return *appState_; }
    onboarding::OnboardingService& onboarding() const { return *onboarding_; }
    LegalService& legal() const { return *legal_; }
    progression::RigProgress& rig() const { return *rig_; }
    progression::MilestoneSound& milestoneSound() const { return *milestoneSound_; }
    hardware::AudioMonitor& audio() const { return *audio_; }
    hardware::DisplayMonitor& displays() const { return *displays_; }
    aiusage::TokenLedger& tokens() const { return *tokens_; }
    aiusage::UsageSourceStore& sources() const { return *sources_; }
    fleet::FleetMonitor& fleet() const { return *fleet_; }
    fleet::FleetBroadcaster& broadcaster() const { return *broadcaster_; }
    UpdaterService& updater() const { return *updater_; }
    aiusage::ProviderUsageMonitor& providerUsage() const { return *providerUsage_; }
    benchmark::BenchmarkEngine& benchmarks() const { return *benchmarks_; }
    aiusage::APIFlowMonitor& apiFlow() const { return *apiFlow_; }
    tracer::FlowTracer& tracer() const { return *tracer_; }
    alerts::AlertCenter& alerts() const { return *alerts_; }
    alerts::AdvisorEngine& advisor() const { return *advisor_; }

private:
    void installCallbacks();
    // As applyFleetSettings, asking the keyring only when the settings say it holds a token.
    void applyFleetSettingsAtLaunch();
    void applyFleetToken(const QString& token);

    core::UserDefaults& defaults_;
    // Declared in construction order, so they are destroyed in reverse.
    std::unique_ptr<core::SystemMonitor> monitor_;
    std::unique_ptr<disks::DiskMonitor> disk_;
    std::unique_ptr<network::NetworkMonitor> network_;
    std::unique_ptr<network::PacketMonitor> packets_;
    std::unique_ptr<cleanup::CacheManager> cache_;
    std::unique_ptr<cleanup::LaunchItemsManager> launchItems_;
    std::unique_ptr<hardware::SensorsMonitor> sensors_;
    std::unique_ptr<hardware::PowerMonitor> power_;
    std::unique_ptr<core::MetricHistoryRecorder> metricHistory_;
    std::unique_ptr<disks::DiskIOMonitor> diskIO_;
    std::unique_ptr<disks::DriveMonitor> drives_;
    std::unique_ptr<storage::StorageLedger> storage_;
    std::unique_ptr<storage::StorageReclaimer> reclaimer_;
    std::unique_ptr<cleanup::UninstallerManager> uninstaller_;
    std::unique_ptr<core::LoginItemManager> login_;
    std::unique_ptr<core::ProcessManager> processManager_;
    std::unique_ptr<overview::MemoryCleaner> memoryCleaner_;
    std::unique_ptr<health::HealthWatchdog> health_;
    std::unique_ptr<AppState> appState_;
    std::unique_ptr<onboarding::OnboardingService> onboarding_;
    std::unique_ptr<LegalService> legal_;
    std::unique_ptr<progression::RigProgress> rig_;
    std::unique_ptr<progression::MilestoneSound> milestoneSound_;
    std::unique_ptr<hardware::AudioMonitor> audio_;
    std::unique_ptr<hardware::DisplayMonitor> displays_;
    std::unique_ptr<aiusage::TokenLedger> tokens_;
    std::unique_ptr<aiusage::UsageSourceStore> sources_;
    std::unique_ptr<fleet::FleetMonitor> fleet_;
    std::unique_ptr<fleet::FleetBroadcaster> broadcaster_;
    std::unique_ptr<UpdaterService> updater_;
    std::unique_ptr<aiusage::ProviderUsageMonitor> providerUsage_;
    std::unique_ptr<benchmark::BenchmarkEngine> benchmarks_;
    std::unique_ptr<aiusage::APIFlowMonitor> apiFlow_;
    std::unique_ptr<tracer::FlowTracer> tracer_;
    std::unique_ptr<alerts::AlertCenter> alerts_;
    std::unique_ptr<alerts::AdvisorEngine> advisor_;
    // Created on first use; declared last so it goes before the monitors it points at.
    std::unique_ptr<core::MonitorCoordinator> coordinator_;
    std::function<bool()> windowsVisible_;
};

} // namespace kestrova::app
