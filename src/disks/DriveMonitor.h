#pragma once

#include "core/TimedMonitor.h"
#include "disks/Drive.h"
#include "disks/DriveCounters.h"
#include "disks/TransferTracker.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <memory>
#include <optional>

namespace kestrova::platform {
class BlockStorage;
class Clock;
}

namespace kestrova::disks {

// The drives sampler: per-drive rates, latencies, histories, peaks and sustained transfers from the
// block-storage counters, with each drive's volumes; identities and volumes are re-read only when
// something changed. Samples are taken one at a time and stamped when taken, so rates always
// measure the interval their counters span.
class DriveMonitor : public QObject, public core::TimedMonitor {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The program's services own the one monitor.")
    Q_PROPERTY(qint64 diskImageCount READ diskImageCount NOTIFY drivesChanged)
    Q_PROPERTY(double totalReadRate READ totalReadRate NOTIFY drivesChanged)
    Q_PROPERTY(double totalWriteRate READ totalWriteRate NOTIFY drivesChanged)
public:
    // What one background sample hands to the main thread.
    struct Sample {
        QHash<QString, DriveCounters> counters;
        QSet<QString> mounts;
        std::optional<QHash<QString, DriveIdentity>> identities;
        std::optional<QHash<QString, QList<DriveVolume>>> volumes;
        std::chrono::steady_clock::time_point takenAt;
        QDateTime takenAtWall;
    };

    static constexpr int historyLimit = 60;
    // A longer gap between samples (a stopped monitor, a suspended machine) measures nothing.
    static constexpr double maximumElapsedSeconds = 60.0;

    explicit DriveMonitor(QObject* parent = nullptr);
    ~DriveMonitor() override;

    void start(double seconds) override;
    void stop() override;
    bool isRunning() const { return timer_.isActive(); }
    double interval() const { return timer_.interval() / 1000.0; }

    // One sample and its publication. A call while a sample is being taken marks one more as due
    // right after it.
    void refresh();
    // Fresh volumes for the known drives, without touching rates or order.
    void refreshVolumes();
    // Watches mounts, unmounts and renames; each one makes the next sample a full enumeration.
    void installMountObservers();

    // The background half: counters and mounts, plus identities and volumes when asked for or when
    // the drives or mounts differ from those known.
    static Sample takeSample(platform::BlockStorage& storage, const platform::Clock& clock, bool full,
                             const QSet<QString>& knownNames, const QSet<QString>& knownMounts);
    // Internal drives first, then busier, then by name ignoring case; stable.
    static void driveOrder(QList<Drive>& drives);

    const QList<Drive>& drives() const { return drives_; }
    qint64 diskImageCount() const { return diskImageCount_; }
    double totalReadRate() const;
    double totalWriteRate() const;
    QList<Drive> transferringDrives() const;
    bool needsFullEnumeration() const { return needsFullEnumeration_; }
    bool isSampling() const { return sampling_; }

signals:
    // After every applied sample and volume refresh.
    void drivesChanged();
    // When a volume refresh has finished, whether or not it replaced the volumes.
    void volumesRefreshed();

private:
    void applySample(const Sample& sample);
    void apply(const QHash<QString, DriveCounters>& counters, const QDateTime& now, double elapsed);

    QTimer timer_;
    QList<Drive> drives_;
    qint64 diskImageCount_ = 0;

    QHash<QString, DriveCounters> previousCounters_;
    std::optional<std::chrono::steady_clock::time_point> previousSampleAt_;
    QHash<QString, DriveIdentity> identities_;
    QHash<QString, QList<DriveVolume>> volumes_;
    quint64 volumesGeneration_ = 0;
    QSet<QString> mountedDevices_;
    bool needsFullEnumeration_ = true;
    // The storage whose changes are watched, then the watch itself (dropped first).
    std::shared_ptr<platform::BlockStorage> watchedStorage_;
    std::shared_ptr<void> mountWatch_;
    QHash<QString, TransferTracker> trackers_;
    QHash<QString, QPair<QList<double>, QList<double>>> history_;
    QHash<QString, double> peaks_;
    bool sampling_ = false;
    bool pending_ = false;
};

} // namespace kestrova::disks
