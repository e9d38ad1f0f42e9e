#include "alerts/AdvisorEngine.h"

#include <QLoggingCategory>

namespace kestrova::alerts {
namespace {
// Lifecycle events, off unless "com.vond.Kestrova.lifecycle.debug" is enabled (tests read the order).
const QLoggingCategory& lifecycle() {
    static const QLoggingCategory category("com.vond.Kestrova.lifecycle", QtWarningMsg);
    return category;
}
} // namespace

AdvisorEngine::AdvisorEngine(core::SystemMonitor& monitor, disks::DiskMonitor& disk, cleanup::CacheManager& cache,
                             hardware::SensorsMonitor& sensors, hardware::PowerMonitor& power,
                             cleanup::LaunchItemsManager& launchItems, QObject* parent)
    : QObject(parent), monitor_(monitor), disk_(disk), cache_(cache), sensors_(sensors), power_(power),
      launchItems_(launchItems) {
    qCDebug(lifecycle).noquote() << "AdvisorEngine constructed";
}

} // namespace kestrova::alerts
