/*
 * Fills the service environment from the application's container and keeps its density current.
 * from() collects the pointers, the constructor stores them, and from then on only the density
 * changes. It's read once at construction and again whenever the store reports a change to its
 * key.
 */
#include "app/dashboard/ServiceEnvironment.h"

#include "aiusage/APIFlowMonitor.h"
#include "aiusage/ProviderUsageMonitor.h"
#include "aiusage/TokenLedger.h"
#include "aiusage/UsageSourceStore.h"
#include "alerts/AdvisorEngine.h"
#include "alerts/AlertCenter.h"
#include "app/AppServices.h"
#include "app/AppState.h"
#include "app/LegalService.h"
#include "app/UpdaterService.h"
#include "benchmark/BenchmarkEngine.h"
#include "cleanup/CacheManager.h"
#include "cleanup/LaunchItemsManager.h"
#include "cleanup/UninstallerManager.h"
#include "core/LoginItemManager.h"
#include "core/MetricHistoryRecorder.h"
#include "core/ProcessManager.h"
#include "core/SystemMonitor.h"
#include "core/UserDefaults.h"
#include "disks/DiskIOMonitor.h"
#include "disks/DiskMonitor.h"
#include "disks/DriveMonitor.h"
#include "fleet/FleetBroadcaster.h"
#include "fleet/FleetMonitor.h"
#include "hardware/AudioMonitor.h"
#include "hardware/DisplayMonitor.h"
#include "hardware/PowerMonitor.h"
#include "hardware/SensorsMonitor.h"
#include "health/HealthWatchdog.h"
#include "network/NetworkMonitor.h"
#include "network/PacketMonitor.h"
#include "onboarding/OnboardingService.h"
#include "overview/MemoryCleaner.h"
#include "progression/RigProgress.h"
#include "storage/StorageLedger.h"
#include "storage/StorageReclaimer.h"
#include "tracer/FlowTracer.h"
#include "ui/UIDensity.h"

namespace kestrova::app {

// Takes the address of each object the container returns, so nothing is copied and the container
// must outlive the result. A field forgotten here would still compile and stay null.
ServiceEnvironment::Services ServiceEnvironment::from(AppServices& c) {
    Services s;
    s.onboarding = &c.onboarding();
    s.legal = &c.legal();
    s.health = &c.health();
    s.monitor = &c.monitor();
    s.disk = &c.disk();
    s.network = &c.network();
    s.packets = &c.packets();
    s.cache = &c.cache();
    s.launchItems = &c.launchItems();
    s.sensors = &c.sensors();
    s.power = &c.power();
    s.diskIO = &c.diskIO();
    s.drives = &c.drives();
    s.storage = &c.storage();
    s.reclaimer = &c.reclaimer();
    s.uninstaller = &c.uninstaller();
    s.alerts = &c.alerts();
    s.advisor = &c.advisor();
    s.login = &c.login();
    s.processManager = &c.processManager();
    s.memoryCleaner = &c.memoryCleaner();
    // The field's type is core::Navigation, so this line converts to a base class and needs the
    // full AppState definition from its header.
    s.appState = &c.appState();
    s.tracer = &c.tracer();
    s.audio = &c.audio();
    s.displays = &c.displays();
    s.tokens = &c.tokens();
    s.sources = &c.sources();
    s.providerUsage = &c.providerUsage();
    s.apiFlow = &c.apiFlow();
    s.fleet = &c.fleet();
    s.broadcaster = &c.broadcaster();
    s.updater = &c.updater();
    s.benchmarks = &c.benchmarks();
    s.rig = &c.rig();
    s.metricHistory = &c.metricHistory();
    return s;
}

// The names repeat the fields of Services in spelling and order. The compiler doesn't compare the
// two lists, so a field added, renamed or moved there must be changed here by hand.
QStringList ServiceEnvironment::serviceNames() {
    return {
        QStringLiteral("onboarding"),
        QStringLiteral("legal"),
        QStringLiteral("health"),
        QStringLiteral("monitor"),
        QStringLiteral("disk"),
        QStringLiteral("network"),
        QStringLiteral("packets"),
        QStringLiteral("cache"),
        QStringLiteral("launchItems"),
        QStringLiteral("sensors"),
        QStringLiteral("power"),
        QStringLiteral("diskIO"),
        QStringLiteral("drives"),
        QStringLiteral("storage"),
        QStringLiteral("reclaimer"),
        QStringLiteral("uninstaller"),
        QStringLiteral("alerts"),
        QStringLiteral("advisor"),
        QStringLiteral("login"),
        QStringLiteral("processManager"),
        QStringLiteral("memoryCleaner"),
        QStringLiteral("appState"),
        QStringLiteral("tracer"),
        QStringLiteral("audio"),
        QStringLiteral("displays"),
        QStringLiteral("tokens"),
        QStringLiteral("sources"),
        QStringLiteral("providerUsage"),
        QStringLiteral("apiFlow"),
        QStringLiteral("fleet"),
        QStringLiteral("broadcaster"),
        QStringLiteral("updater"),
        QStringLiteral("benchmarks"),
        QStringLiteral("rig"),
        QStringLiteral("metricHistory"),
    };
}

// The density is read before the connection is made, so density() gives a valid step from the
// start without waiting for a change.
ServiceEnvironment::ServiceEnvironment(const Services& services, QObject* appDelegate, QObject* parent)
    : QObject(parent), services_(services), appDelegate_(appDelegate),
      density_(static_cast<int>(ui::storedDensity())) {
    // Listens to the shared standard store. With `this` as context, the lambda can't run after
    // this object is destroyed.
    connect(&core::UserDefaults::standard(), &core::UserDefaults::changed, this, [this](const QString& key) {
        if (key != QLatin1String("uiDensity")) return;
        const int next = static_cast<int>(ui::storedDensity());
        // A write that leaves the step as it was ends here, so views don't lay themselves out
        // again for nothing.
        if (next == density_) return;
        // The new step is stored before the signal, because bindings call density() while the
        // signal is being delivered.
        density_ = next;
        emit densityChanged();
    });
}

} // namespace kestrova::app
