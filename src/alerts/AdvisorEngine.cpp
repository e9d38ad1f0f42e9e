#include "alerts/AdvisorEngine.h"

#include "core/LifecycleLog.h"

namespace kestrova::alerts {
using core::lifecycle;

AdvisorEngine::AdvisorEngine(core::SystemMonitor& monitor, disks::DiskMonitor& disk, cleanup::CacheManager& cache,
                             hardware::SensorsMonitor& sensors, hardware::PowerMonitor& power,
                             cleanup::LaunchItemsManager& launchItems, QObject* parent)
    : QObject(parent), monitor_(monitor), disk_(disk), cache_(cache), sensors_(sensors), power_(power),
      launchItems_(launchItems) {
    qCDebug(lifecycle).noquote() << "AdvisorEngine constructed";
}

} // namespace kestrova::alerts
