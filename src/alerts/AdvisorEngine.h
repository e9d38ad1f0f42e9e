#pragma once

#include "core/Advice.h"
#include "core/AppDiskUsage.h"
#include "core/AppUsage.h"
#include "core/LaunchItem.h"
#include "core/ResourceSnapshot.h"
#include "core/SensorReading.h"
#include "hardware/PowerMonitor.h"
#include "platform/HostStats.h"
#include "storage/AppUsageScanner.h"
#include "ui/ActionOutcome.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QSet>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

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
}
namespace kestrova::platform {
class Clock;
}

namespace kestrova::alerts {

// The boot date from the host statistics; absent when unknown.
std::optional<QDateTime> bootTime();

// What a scan reads of the services it was given and of the system. The constructor fills every reader
// from them; tests replace single readers.
struct AdvisorInputs {
    std::function<QList<core::AppDiskUsage>()> appDisks;
    // Measures the installed apps and calls back on the main thread (at once when one already runs).
    std::function<void(std::function<void()>)> refreshAppDisks;
    std::function<bool()> cacheScanning;
    std::function<quint64()> cacheBytes;
    std::function<QList<core::LaunchItem>()> launchItems;
    // Rescans the launch items and calls back (at once when a refresh already runs).
    std::function<void(std::function<void()>)> refreshLaunchItems;
    // The four storage providers, in the order they enter the list.
    QList<std::function<QFuture<std::optional<core::Advice>>()>> storageProviders;
    // Runs away from the main thread.
    std::function<QList<storage::AppUsageScanner::UnusedApp>(const QList<core::AppDiskUsage>&, const QSet<QString>&,
                                                              qint64 days)>
        unusedApps;
    std::function<core::ResourceSnapshot()> snapshot;
    std::function<QList<core::AppUsage>()> appUsages;
    std::function<double()> swapOutRate; // bytes per second
    std::function<std::optional<platform::VmReading>()> vmReading;
    std::function<std::optional<QDateTime>()> bootTime;
    std::function<QList<core::SensorReading>()> temperatures;
    std::function<std::optional<hardware::BatteryHealthInfo>()> batteryHealth;
    // Waits `seconds` on the main loop, then calls back.
    std::function<void(double seconds, std::function<void()>)> sleep;
};

// What the memory advice reads at one moment.
struct MemoryFacts {
    core::ResourceSnapshot snapshot;
    QList<core::AppUsage> apps;
    double swapOutRate = 0;
    QList<core::LaunchItem> launchItems;
    qint32 ownPid = 0; // the program's own app is never advised to quit
};

// What the longevity advice reads at one moment.
struct LongevityFacts {
    std::optional<hardware::BatteryHealthInfo> battery;
    std::optional<platform::VmReading> vm;
    std::optional<QDateTime> bootTime;
    QDateTime now;
    core::ResourceSnapshot snapshot;
    QList<core::SensorReading> temperatures;
};

// The advice engine: on request it collects storage, app, memory and longevity advice from what the other
// services know, orders it and publishes it with a result. No timer; main thread only.
class AdvisorEngine : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The advice engine is one of the program's services")
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY isScanningChanged)
    Q_PROPERTY(QDateTime lastScan READ lastScanOrInvalid NOTIFY lastScanChanged)
    Q_PROPERTY(kestrova::ui::ActionOutcome lastResult READ lastResultOrNone NOTIFY lastResultChanged)
    Q_PROPERTY(int adviceCount READ adviceCount NOTIFY advicesChanged)
    Q_PROPERTY(quint64 reclaimableBytes READ reclaimableBytes NOTIFY advicesChanged)
public:
    static constexpr double kCacheWaitStep = 0.5;
    static constexpr double kCacheWaitLimit = 30;
    static constexpr qint64 kUnusedDays = 60;
    static constexpr int kUnusedRowLimit = 12;
    static constexpr int kIdleRowLimit = 6;
    static constexpr quint64 kSwapWearLimit = 5368709120;
    static constexpr double kSwapOutLimit = 2097152;

    AdvisorEngine(core::SystemMonitor& monitor, disks::DiskMonitor& disk, cleanup::CacheManager& cache,
                  hardware::SensorsMonitor& sensors, hardware::PowerMonitor& power,
                  cleanup::LaunchItemsManager& launchItems, QObject* parent = nullptr);
    ~AdvisorEngine() override;

    // The number of advice items a finished scan found; called while isScanning is still true.
    std::function<void(qint64 count)> onScanCompleted;

    AdvisorInputs& inputs() { return inputs_; }

    const QList<core::Advice>& advices() const { return advices_; }
    int adviceCount() const { return int(advices_.size()); }
    bool isScanning() const { return scanning_; }
    const std::optional<QDateTime>& lastScan() const { return lastScan_; }
    QDateTime lastScanOrInvalid() const { return lastScan_.value_or(QDateTime()); }
    const std::optional<ui::ActionOutcome>& lastResult() const { return lastResult_; }
    ui::ActionOutcome lastResultOrNone() const { return lastResult_.value_or(ui::ActionOutcome()); }
    quint64 reclaimableBytes() const { return reclaimableBytes(advices_); }

    // One scan; finishes once its results are published. A call while a scan runs returns a finished
    // future at once and changes nothing.
    QFuture<void> scan();
    Q_INVOKABLE void requestScan() { scan(); }

    // The parts of a scan, public for tests.
    static quint64 reclaimableBytes(const QList<core::Advice>& advices);
    // Stable: category order, then larger impact first within a category.
    static void sortAdvices(QList<core::Advice>& advices);
    static core::Advice cacheAdvice(quint64 totalBytes);
    static std::optional<core::Advice> unusedAppsAdvice(const QList<storage::AppUsageScanner::UnusedApp>& apps);
    static QList<core::Advice> memoryAdvice(const MemoryFacts& facts);
    static QList<core::Advice> longevityAdvice(const LongevityFacts& facts);

signals:
    void advicesChanged();
    void isScanningChanged();
    void lastScanChanged();
    void lastResultChanged();

private:
    struct Run;
    void waitForCache(std::shared_ptr<Run> run, double waited);
    void collectStorage(std::shared_ptr<Run> run, int index);
    void collectOwn(std::shared_ptr<Run> run);
    void publish(std::shared_ptr<Run> run);
    void finishScan();

    AdvisorInputs inputs_;
    std::shared_ptr<platform::Clock> clock_;
    QList<core::Advice> advices_;
    bool scanning_ = false;
    std::optional<QDateTime> lastScan_;
    std::optional<ui::ActionOutcome> lastResult_;
};

} // namespace kestrova::alerts
