#include "DrivesShot.h"

#include "disks/DriveMonitor.h"
#include "platform/BlockStorage.h"
#include "platform/Port.h"
#include "platform/linux/SysfsBlockStorage.h"

#include <QEventLoop>
#include <QQmlEngine>
#include <QTimer>
#include <atomic>

namespace kestrova::shot {
namespace {

// The fixture tree as the system reports it, with the USB stick's write counters growing by 40 MB
// (and the system disk's reads by 2 MB) at every read, so the page has rates and a transfer to show.
class GrowingStorage final : public platform::BlockStorage {
public:
    explicit GrowingStorage(const QString& root) : tree_(root) {}
    std::vector<platform::BlockDisk> disks() override { return tree_.disks(); }
    QHash<QString, platform::BlockCounters> counters() override {
        auto counters = tree_.counters();
        const quint64 n = ++reads_;
        if (counters.contains(QStringLiteral("sdb"))) {
            auto& stick = counters[QStringLiteral("sdb")];
            stick.bytesWritten += n * 40'000'000;
            stick.writeOperations += n * 320;
            stick.writeNanos += n * 320 * 4'200'000;
        }
        if (counters.contains(QStringLiteral("nvme0n1"))) {
            auto& system = counters[QStringLiteral("nvme0n1")];
            system.bytesRead += n * 2'000'000;
            system.readOperations += n * 120;
            system.readNanos += n * 120 * 90'000;
        }
        return counters;
    }
    std::vector<platform::MountedVolume> volumes() override { return tree_.volumes(); }
    QSet<QString> mountedDevices() override { return tree_.mountedDevices(); }
    std::optional<QString> systemName() override { return tree_.systemName(); }
    std::unique_ptr<Watch> watchChanges(std::function<void()>) override { return nullptr; }

private:
    platform::linux_::SysfsBlockStorage tree_;
    std::atomic<quint64> reads_{0};
};

// The monitor the page binds to, reached from QML as the singleton ShotDrives.
class ShotDrives : public QObject {
    Q_OBJECT
    Q_PROPERTY(kestrova::disks::DriveMonitor* monitor READ monitor CONSTANT)
public:
    disks::DriveMonitor* monitor() { return &monitor_; }
    // Samples one second apart, as the monitor's timer would take them.
    void sample(int count) {
        for (int i = 0; i < count; ++i) {
            QEventLoop applied;
            const auto done = connect(&monitor_, &disks::DriveMonitor::drivesChanged, &applied, &QEventLoop::quit);
            QTimer::singleShot(5000, &applied, &QEventLoop::quit);
            monitor_.refresh();
            applied.exec();
            disconnect(done);
            QEventLoop pause;
            QTimer::singleShot(1000, &pause, &QEventLoop::quit);
            pause.exec();
        }
    }

private:
    disks::DriveMonitor monitor_;
};

} // namespace

QImage renderDrivesFixture(ShotOptions& options) {
    platform::ScopedPort<platform::BlockStorage> port(
        std::make_shared<GrowingStorage>(QStringLiteral(KESTROVA_FIXTURES "/block-layout")));
    static ShotDrives* drives = [] {
        auto* d = new ShotDrives;
        qmlRegisterSingletonInstance("Kestrova.Shot", 1, 0, "ShotDrives", d);
        return d;
    }();
    drives->sample(5);
    return renderQml(QStringLiteral("qrc:/kestrova-shot/pages/DrivesFixture.qml"), 2, options.dark, options);
}

} // namespace kestrova::shot

#include "DrivesShot.moc"
