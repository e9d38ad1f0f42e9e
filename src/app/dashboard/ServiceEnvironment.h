/*
 * Gives QML one object through which a window's views reach the program's services, each under its
 * own typed property. A caller gets a Services struct from from() or fills one by hand, then
 * passes it to the constructor, which copies the pointers for good. The service properties and the
 * delegate are therefore CONSTANT, and density is the one property with a change signal. The
 * service pointers are plain ones, so the services must outlive this object and any view still
 * reading from it.
 */
#pragma once

#include "aiusage/APIFlowMonitor.h"
#include "aiusage/ProviderUsageMonitor.h"
#include "aiusage/TokenLedger.h"
#include "aiusage/UsageSourceStore.h"
#include "alerts/AdvisorEngine.h"
#include "alerts/AlertCenter.h"
#include "app/LegalService.h"
#include "app/UpdaterService.h"
#include "benchmark/BenchmarkEngine.h"
#include "core/LoginItemManager.h"
#include "core/MetricHistoryRecorder.h"
#include "core/Navigation.h"
#include "core/ProcessManager.h"
#include "core/SystemMonitor.h"
#include "disks/DiskIOMonitor.h"
#include "disks/DiskMonitor.h"
#include "disks/DriveMonitor.h"
#include "fleet/FleetBroadcaster.h"
#include "fleet/FleetMonitor.h"
#include "hardware/AudioMonitor.h"
#include "health/HealthWatchdog.h"
#include "hardware/DisplayMonitor.h"
#include "hardware/PowerMonitor.h"
#include "cleanup/CacheManager.h"
#include "cleanup/LaunchItemsManager.h"
#include "cleanup/UninstallerManager.h"
#include "hardware/SensorsMonitor.h"
#include "network/NetworkMonitor.h"
#include "network/PacketMonitor.h"
#include "onboarding/OnboardingService.h"
#include "overview/MemoryCleaner.h"
#include "progression/RigProgress.h"
#include "storage/StorageLedger.h"
#include "storage/StorageReclaimer.h"
#include "tracer/FlowTracer.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace kestrova::app {

// A forward declaration is enough here because from() only takes a reference. The service types
// are different: Qt's meta-object code needs the full definition of a class whose pointer is a
// property type, so their headers are included above and can't simply be replaced by forward
// declarations.
class AppServices;

// What every view under one of the program's window roots (the dashboard, the tray popover, the
// floating panel) finds: the container's long-lived services, the interface density and, under the
// dashboard and the popover only, the application delegate. A root view takes it as its required
// `services` property and hands typed parts of it down. It owns nothing; a missing service (tests,
// tools) reads as null.
class ServiceEnvironment : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A window root is given its service environment")
    Q_PROPERTY(kestrova::onboarding::OnboardingService* onboarding READ onboardingService CONSTANT)
    Q_PROPERTY(kestrova::app::LegalService* legal READ legal CONSTANT)
    Q_PROPERTY(kestrova::health::HealthWatchdog* health READ health CONSTANT)
    Q_PROPERTY(kestrova::core::SystemMonitor* monitor READ monitor CONSTANT)
    Q_PROPERTY(kestrova::disks::DiskMonitor* disk READ disk CONSTANT)
    Q_PROPERTY(kestrova::network::NetworkMonitor* network READ network CONSTANT)
    Q_PROPERTY(kestrova::network::PacketMonitor* packets READ packets CONSTANT)
    Q_PROPERTY(kestrova::cleanup::CacheManager* cache READ cache CONSTANT)
    Q_PROPERTY(kestrova::cleanup::LaunchItemsManager* launchItems READ launchItems CONSTANT)
    Q_PROPERTY(kestrova::hardware::SensorsMonitor* sensors READ sensors CONSTANT)
    Q_PROPERTY(kestrova::hardware::PowerMonitor* power READ power CONSTANT)
    Q_PROPERTY(kestrova::disks::DiskIOMonitor* diskIO READ diskIO CONSTANT)
    Q_PROPERTY(kestrova::disks::DriveMonitor* drives READ drives CONSTANT)
    Q_PROPERTY(kestrova::storage::StorageLedger* storage READ storage CONSTANT)
    Q_PROPERTY(kestrova::storage::StorageReclaimer* reclaimer READ reclaimer CONSTANT)
    Q_PROPERTY(kestrova::cleanup::UninstallerManager* uninstaller READ uninstaller CONSTANT)
    Q_PROPERTY(kestrova::alerts::AlertCenter* alerts READ alerts CONSTANT)
    Q_PROPERTY(kestrova::alerts::AdvisorEngine* advisor READ advisor CONSTANT)
    Q_PROPERTY(kestrova::core::LoginItemManager* login READ login CONSTANT)
    Q_PROPERTY(kestrova::core::ProcessManager* processManager READ processManager CONSTANT)
    Q_PROPERTY(kestrova::overview::MemoryCleaner* memoryCleaner READ memoryCleaner CONSTANT)
    Q_PROPERTY(kestrova::core::Navigation* appState READ appState CONSTANT)
    Q_PROPERTY(kestrova::tracer::FlowTracer* tracer READ tracer CONSTANT)
    Q_PROPERTY(kestrova::hardware::AudioMonitor* audio READ audio CONSTANT)
    Q_PROPERTY(kestrova::hardware::DisplayMonitor* displays READ displays CONSTANT)
    Q_PROPERTY(kestrova::aiusage::TokenLedger* tokens READ tokens CONSTANT)
    Q_PROPERTY(kestrova::aiusage::UsageSourceStore* sources READ sources CONSTANT)
    Q_PROPERTY(kestrova::aiusage::ProviderUsageMonitor* providerUsage READ providerUsage CONSTANT)
    Q_PROPERTY(kestrova::aiusage::APIFlowMonitor* apiFlow READ apiFlow CONSTANT)
    Q_PROPERTY(kestrova::fleet::FleetMonitor* fleet READ fleet CONSTANT)
    Q_PROPERTY(kestrova::fleet::FleetBroadcaster* broadcaster READ broadcaster CONSTANT)
    Q_PROPERTY(kestrova::app::UpdaterService* updater READ updater CONSTANT)
    Q_PROPERTY(kestrova::benchmark::BenchmarkEngine* benchmarks READ benchmarks CONSTANT)
    Q_PROPERTY(kestrova::progression::RigProgress* rig READ rig CONSTANT)
    Q_PROPERTY(kestrova::core::MetricHistoryRecorder* metricHistory READ metricHistory CONSTANT)
    // The "uiDensity" setting as a UIDensity step; follows the setting while views are open.
    Q_PROPERTY(int density READ density NOTIFY densityChanged)
    // The application delegate; null under the floating panel.
    Q_PROPERTY(QObject* appDelegate READ appDelegate CONSTANT)
public:
    // The services by their container field names, in the container's table order.
    struct Services {
        // A new service needs a field here, an assignment in from(), an entry in serviceNames(), a
        // getter and a Q_PROPERTY. Leaving out the assignment or the name still compiles: the
        // first leaves QML reading null, the second leaves the name list short. The null defaults
        // let a caller fill in just the fields it needs.
        kestrova::onboarding::OnboardingService* onboarding = nullptr;
        LegalService* legal = nullptr;
        kestrova::health::HealthWatchdog* health = nullptr;
        kestrova::core::SystemMonitor* monitor = nullptr;
        kestrova::disks::DiskMonitor* disk = nullptr;
        kestrova::network::NetworkMonitor* network = nullptr;
        kestrova::network::PacketMonitor* packets = nullptr;
        kestrova::cleanup::CacheManager* cache = nullptr;
        kestrova::cleanup::LaunchItemsManager* launchItems = nullptr;
        kestrova::hardware::SensorsMonitor* sensors = nullptr;
        kestrova::hardware::PowerMonitor* power = nullptr;
        kestrova::disks::DiskIOMonitor* diskIO = nullptr;
        kestrova::disks::DriveMonitor* drives = nullptr;
        kestrova::storage::StorageLedger* storage = nullptr;
        kestrova::storage::StorageReclaimer* reclaimer = nullptr;
        kestrova::cleanup::UninstallerManager* uninstaller = nullptr;
        kestrova::alerts::AlertCenter* alerts = nullptr;
        kestrova::alerts::AdvisorEngine* advisor = nullptr;
        kestrova::core::LoginItemManager* login = nullptr;
        kestrova::core::ProcessManager* processManager = nullptr;
        kestrova::overview::MemoryCleaner* memoryCleaner = nullptr;
        // Declared as the navigation base class, though from() puts the container's AppState here.
        // Code using this field can rely on the Navigation interface alone, and another Navigation
        // object can take its place.
        kestrova::core::Navigation* appState = nullptr;
        kestrova::tracer::FlowTracer* tracer = nullptr;
        kestrova::hardware::AudioMonitor* audio = nullptr;
        kestrova::hardware::DisplayMonitor* displays = nullptr;
        kestrova::aiusage::TokenLedger* tokens = nullptr;
        kestrova::aiusage::UsageSourceStore* sources = nullptr;
        kestrova::aiusage::ProviderUsageMonitor* providerUsage = nullptr;
        kestrova::aiusage::APIFlowMonitor* apiFlow = nullptr;
        kestrova::fleet::FleetMonitor* fleet = nullptr;
        kestrova::fleet::FleetBroadcaster* broadcaster = nullptr;
        UpdaterService* updater = nullptr;
        kestrova::benchmark::BenchmarkEngine* benchmarks = nullptr;
        kestrova::progression::RigProgress* rig = nullptr;
        kestrova::core::MetricHistoryRecorder* metricHistory = nullptr;
    };
    // Kept apart from the constructor, so an environment can also be built without a container,
    // from a struct filled by hand. The result holds plain pointers into the container and doesn't
    // extend the life of anything in it.
    static Services from(AppServices& container);
    // The container field names, in table order.
    static QStringList serviceNames();

    // The struct is copied, so a temporary such as the result of from() can be passed directly,
    // and later changes to the caller's struct have no effect here. `appDelegate` may be null.
    // `parent` is the usual QObject parent, which deletes this object along with itself; leave it
    // null when something else, such as a std::unique_ptr, owns the environment.
    ServiceEnvironment(const Services& services, QObject* appDelegate, QObject* parent = nullptr);

    // The getter's name differs from its property's: QML reads `onboarding`, while C++ code calls
    // onboardingService(). The other getters share their property's name.
    onboarding::OnboardingService* onboardingService() const { return services_.onboarding; }
    // Like the other service getters, this returns the stored pointer with no check, so C++
    // callers must test for null when the environment may have been filled in part.
    LegalService* legal() const { return services_.legal; }
    kestrova::health::HealthWatchdog* health() const { return services_.health; }
    kestrova::core::SystemMonitor* monitor() const { return services_.monitor; }
    kestrova::disks::DiskMonitor* disk() const { return services_.disk; }
    kestrova::network::NetworkMonitor* network() const { return services_.network; }
    kestrova::network::PacketMonitor* packets() const { return services_.packets; }
    kestrova::cleanup::CacheManager* cache() const { return services_.cache; }
    kestrova::cleanup::LaunchItemsManager* launchItems() const { return services_.launchItems; }
    kestrova::hardware::SensorsMonitor* sensors() const { return services_.sensors; }
    kestrova::hardware::PowerMonitor* power() const { return services_.power; }
    // The same monitor type also feeds SectionServices, which takes its core workload figures from
    // it.
    kestrova::disks::DiskIOMonitor* diskIO() const { return services_.diskIO; }
    kestrova::disks::DriveMonitor* drives() const { return services_.drives; }
    kestrova::storage::StorageLedger* storage() const { return services_.storage; }
    kestrova::storage::StorageReclaimer* reclaimer() const { return services_.reclaimer; }
    kestrova::cleanup::UninstallerManager* uninstaller() const { return services_.uninstaller; }
    kestrova::alerts::AlertCenter* alerts() const { return services_.alerts; }
    kestrova::alerts::AdvisorEngine* advisor() const { return services_.advisor; }
    kestrova::core::LoginItemManager* login() const { return services_.login; }
    kestrova::core::ProcessManager* processManager() const { return services_.processManager; }
    kestrova::overview::MemoryCleaner* memoryCleaner() const { return services_.memoryCleaner; }
    // Returns the base type; a caller that needs more than navigation has to cast, and the cast
    // can fail when the environment was filled with a different Navigation object.
    kestrova::core::Navigation* appState() const { return services_.appState; }
    kestrova::tracer::FlowTracer* tracer() const { return services_.tracer; }
    kestrova::hardware::AudioMonitor* audio() const { return services_.audio; }
    kestrova::hardware::DisplayMonitor* displays() const { return services_.displays; }
    kestrova::aiusage::TokenLedger* tokens() const { return services_.tokens; }
    kestrova::aiusage::UsageSourceStore* sources() const { return services_.sources; }
    kestrova::aiusage::ProviderUsageMonitor* providerUsage() const { return services_.providerUsage; }
    kestrova::aiusage::APIFlowMonitor* apiFlow() const { return services_.apiFlow; }
    kestrova::fleet::FleetMonitor* fleet() const { return services_.fleet; }
    kestrova::fleet::FleetBroadcaster* broadcaster() const { return services_.broadcaster; }
    UpdaterService* updater() const { return services_.updater; }
    kestrova::benchmark::BenchmarkEngine* benchmarks() const { return services_.benchmarks; }
    kestrova::progression::RigProgress* rig() const { return services_.rig; }
    kestrova::core::MetricHistoryRecorder* metricHistory() const { return services_.metricHistory; }
    // The enum step is passed as a plain int, so QML compares it by number. Reordering the enum's
    // values would change what those comparisons mean.
    int density() const { return density_; }
    // Null has two causes: no delegate was given, or the delegate has since been destroyed. The
    // property is CONSTANT, so bindings aren't told of the second case, and code that calls the
    // delegate should test it at the time of use.
    QObject* appDelegate() const { return appDelegate_; }

signals:
    // Sent only when the step really changes, not at every write of the setting, and after
    // density() already returns the new step.
    void densityChanged();

private:
    // A copy of the pointers, not of the services. Unlike the delegate below, they aren't tracked,
    // so one that is destroyed early would be left dangling rather than turn null.
    Services services_;
    // The guarded pointer clears itself when the delegate is destroyed, so the delegate may go
    // away before this object does.
    QPointer<QObject> appDelegate_;
    // The last step announced or read at the start. It's kept so that a change to the setting can
    // be compared with it, and it has no default here because the constructor sets it.
    int density_;
};

} // namespace kestrova::app
