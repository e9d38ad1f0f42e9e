/*
 * Renders three section pages that share one set of monitors. The first render builds the set,
 * blocking in a nested event loop while the monitors are sampled, and registers it as a QML
 * singleton; later ones find it ready. The renders differ only in the page file they load.
 */
#include "SectionShots.h"

#include "core/ProcessManager.h"
#include "core/SystemMonitor.h"
#include "disks/DiskIOMonitor.h"
#include "overview/MemoryCleaner.h"

#include <QEventLoop>
#include <QQmlEngine>
#include <QTimer>

namespace kestrova::shot {
namespace {

// The services a section page binds to, reached from QML as the singleton ShotServices.
class ShotServices : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* monitor READ monitor CONSTANT)
    Q_PROPERTY(QObject* processManager READ processManager CONSTANT)
    Q_PROPERTY(QObject* cleaner READ cleaner CONSTANT)
    // The disk input/output monitor's core work records, as the Cores section takes them.
    Q_PROPERTY(QVariant coreWorkload READ coreWorkload CONSTANT)
public:
    ShotServices() {
        // A few passes, so the charts and processor shares have something to show.
        QEventLoop loop;
        int passes = 0;
        QObject::connect(&monitor_, &core::SystemMonitor::passFinished, &loop, [&] {
            // Passes one to three book the next refresh of both monitors 700 ms later. Only the
            // system monitor's signal is counted, so the disk monitor has no say in when the loop
            // ends.
            if (++passes >= 4) loop.quit();
            else QTimer::singleShot(700, &monitor_, [this] {
                monitor_.refresh();
                diskIO_.refresh();
            });
        });
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        monitor_.refresh();
        diskIO_.refresh();
        loop.exec();
    }
    QObject* monitor() { return &monitor_; }
    QObject* processManager() { return &manager_; }
    QObject* cleaner() { return &cleaner_; }
    // Asks the monitor at each call, yet CONSTANT gives QML no change signal, so a binding keeps
    // the value it first read.
    QVariant coreWorkload() const { return QVariant::fromValue(diskIO_.coreWorkload()); }

private:
    core::SystemMonitor monitor_;
    core::ProcessManager manager_;
    overview::MemoryCleaner cleaner_;
    disks::DiskIOMonitor diskIO_;
};

ShotServices& services() {
    static ShotServices* shared = [] {
        auto* s = new ShotServices;
        qmlRegisterSingletonInstance("Kestrova.Shot", 1, 0, "ShotServices", s);
        return s;
    }();
    return *shared;
}

QImage renderSection(const QString& page, ShotOptions& options) {
    // Called for its effect alone: the singleton has to be registered before a page that imports
    // it is loaded.
    services();
    return renderQml(QStringLiteral("qrc:/kestrova-shot/pages/") + page, 2, options.dark, options);
}

} // namespace

QImage renderCpuSection(ShotOptions& options) { return renderSection(QStringLiteral("CpuSection.qml"), options); }
QImage renderMemorySection(ShotOptions& options) { return renderSection(QStringLiteral("MemorySection.qml"), options); }
QImage renderCoresSection(ShotOptions& options) { return renderSection(QStringLiteral("CoresSection.qml"), options); }

} // namespace kestrova::shot

#include "SectionShots.moc"
