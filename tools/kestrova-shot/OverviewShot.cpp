#include "OverviewShot.h"

#include "core/MetricHistoryRecorder.h"
#include "core/ProcessManager.h"
#include "core/SystemMonitor.h"
#include "core/UserDefaults.h"
#include "disks/DiskMonitor.h"
#include "hardware/PowerMonitor.h"
#include "overview/MemoryCleaner.h"
#include "platform/Port.h"
#include "platform/fake/FakePowerSupply.h"

#include <QEventLoop>
#include <QQmlEngine>
#include <QTimer>

namespace kestrova::shot {
namespace {

// The services the overview binds to, reached from QML as the singleton OverviewServices.
class OverviewServices : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* monitor READ monitor CONSTANT)
    Q_PROPERTY(QObject* disk READ disk CONSTANT)
    Q_PROPERTY(QObject* power READ power CONSTANT)
    Q_PROPERTY(QObject* processManager READ processManager CONSTANT)
    Q_PROPERTY(QObject* history READ history CONSTANT)
    Q_PROPERTY(QObject* cleaner READ cleaner CONSTANT)
    Q_PROPERTY(QObject* defaults READ defaults CONSTANT)
public:
    OverviewServices() : history_(QString()) {
        // A few sampler passes for the live charts, one power sample and one installed-apps scan.
        QEventLoop loop;
        int passes = 0;
        bool scanned = false;
        // Called after each pass and after the scan, so whichever comes last stops the loop; four
        // passes with the scan still out keep waiting.
        auto maybeQuit = [&] {
            if (passes >= 4 && scanned) loop.quit();
        };
        // With `loop` as the context, this connection and the next end when the constructor
        // returns, so no later pass touches locals captured by reference.
        QObject::connect(&monitor_, &core::SystemMonitor::passFinished, &loop, [&] {
            // Passes one to three each book another refresh 700 ms later. The timer's lambda takes
            // only `this`, as it may outlast the locals.
            if (++passes < 4) QTimer::singleShot(700, &monitor_, [this] { monitor_.refresh(); });
            maybeQuit();
        });
        QObject::connect(&monitor_, &core::SystemMonitor::snapshotChanged, &loop,
                         [this] {
            const auto& s = monitor_.snapshot();
            // The 100.0 keeps the division in floating point: 6 GiB used of 16 gives 37.5. A total
            // of zero records 0 instead of dividing by it.
            const double memory = s.totalMemoryBytes ? 100.0 * s.usedMemoryBytes / s.totalMemoryBytes : 0;
            history_.record(s.totalCPU, memory, power_.gpuUsage());
        });
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        power_.refresh();
        disk_.refresh([&] {
            scanned = true;
            maybeQuit();
        });
        monitor_.refresh();
        loop.exec();
    }
    QObject* monitor() { return &monitor_; }
    QObject* disk() { return &disk_; }
    QObject* power() { return &power_; }
    QObject* processManager() { return &manager_; }
    QObject* history() { return &history_; }
    QObject* cleaner() { return &cleaner_; }
    QObject* defaults() { return &core::UserDefaults::standard(); }

private:
    core::SystemMonitor monitor_;
    disks::DiskMonitor disk_;
    hardware::PowerMonitor power_;
    core::ProcessManager manager_;
    core::MetricHistoryRecorder history_;
    overview::MemoryCleaner cleaner_;
};

QImage renderWith(ShotOptions& options) {
    static OverviewServices* services = [] {
        auto* s = new OverviewServices;
        qmlRegisterSingletonInstance("Kestrova.OverviewShot", 1, 0, "OverviewServices", s);
        return s;
    }();
    Q_UNUSED(services);
    return renderQml(QStringLiteral("qrc:/kestrova-shot/pages/OverviewSection.qml"), 2, options.dark, options);
}

} // namespace

QImage renderOverviewSection(ShotOptions& options) { return renderWith(options); }

QImage renderOverviewBatterySection(ShotOptions& options) {
    auto battery = std::make_shared<platform::fake::FakePowerSupply>();
    battery->batteryReading = platform::BatteryReading{18, false, false, 95};
    // Installed before renderWith, whose first call builds the power monitor and takes its one
    // sample.
    platform::installPort<platform::PowerSupply>(battery);
    return renderWith(options);
}

} // namespace kestrova::shot

#include "OverviewShot.moc"
