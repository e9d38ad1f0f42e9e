#pragma once

#include <QObject>
#include <functional>

namespace kestrova::core {
class SystemMonitor;
}
namespace kestrova::disks {
class DiskMonitor;
}
namespace kestrova::cleanup {
class CacheManager;
class LaunchItemsManager;
}
namespace kestrova::hardware {
class SensorsMonitor;
class PowerMonitor;
}

namespace kestrova::alerts {

// The advice engine. Not built yet: it gives no advice.
class AdvisorEngine : public QObject {
    Q_OBJECT
public:
    AdvisorEngine(core::SystemMonitor& monitor, disks::DiskMonitor& disk, cleanup::CacheManager& cache,
                  hardware::SensorsMonitor& sensors, hardware::PowerMonitor& power,
                  cleanup::LaunchItemsManager& launchItems, QObject* parent = nullptr);

    // The number of advice items a finished scan found.
    std::function<void(qint64 count)> onScanCompleted;

private:
    core::SystemMonitor& monitor_;
    disks::DiskMonitor& disk_;
    cleanup::CacheManager& cache_;
    hardware::SensorsMonitor& sensors_;
    hardware::PowerMonitor& power_;
    cleanup::LaunchItemsManager& launchItems_;
};

} // namespace kestrova::alerts
