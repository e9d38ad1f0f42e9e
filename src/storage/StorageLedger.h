#pragma once

#include "storage/StorageChange.h"
#include "storage/StorageLocation.h"
#include "storage/StorageSnapshot.h"
#include "ui/ActionOutcome.h"
#include "ui/ScanProgress.h"

#include <QFuture>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace kestrova::storage {

// Measures the storage catalogue every six hours (daily on battery), keeps the newest 180 snapshots in
// storage-history.json and answers what is large and what changed. Lives on the main thread.
class StorageLedger : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The one ledger is made by the services.")
    Q_PROPERTY(int snapshotCount READ snapshotCountInt NOTIFY snapshotsChanged)
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY isScanningChanged)
    Q_PROPERTY(kestrova::ui::ScanProgress scanProgress READ scanProgress NOTIFY scanProgressChanged)
    Q_PROPERTY(kestrova::ui::ActionOutcome lastResult READ lastResult NOTIFY lastResultChanged)
    Q_PROPERTY(QString lastError READ lastErrorText NOTIFY lastErrorChanged)
public:
    static constexpr int historyLimit = 180;
    static constexpr double checkInterval = 21600;                // seconds between scheduled checks
    static constexpr double launchCheckDelay = 120;               // seconds after start
    static constexpr double batteryInterval = 86400;              // the interval while on battery
    static constexpr std::int64_t changeThreshold = 104857600;    // 100 MiB
    static constexpr std::uint64_t handOffThreshold = 1073741824; // 1 GiB

    // The catalogue of this session's folders.
    explicit StorageLedger(QObject* parent = nullptr);
    StorageLedger(QList<StorageLocation> locations, QObject* parent = nullptr);

    // Loads the history and schedules the checks: 120 s after start, every six hours, and on each wake
    // (a timer does not count the time the machine sleeps). Called once.
    void start();
    // Measures when the newest snapshot is old enough.
    void measureIfDue();
    // Measures and stores one snapshot; a request while one runs is dropped.
    void runMeasurement(bool userInitiated);
    // Stops a measurement under way after the group being sized; nothing is stored. Done on quit.
    void cancelMeasurement();

    const QList<StorageSnapshot>& snapshots() const { return snapshots_; }
    qsizetype snapshotCount() const { return snapshots_.size(); }
    int snapshotCountInt() const { return static_cast<int>(snapshots_.size()); }
    // Replaces the history in memory without saving it (for the service container's tests and tools).
    void setSnapshots(QList<StorageSnapshot> snapshots);
    bool isScanning() const { return scanning_; }
    ui::ScanProgress scanProgress() const { return progress_; }
    ui::ActionOutcome lastResult() const { return lastResult_; }
    const std::optional<QString>& lastError() const { return lastError_; }
    QString lastErrorText() const { return lastError_.value_or(QString()); }
    const QList<StorageLocation>& locations() const { return locations_; }
    const QSet<QString>& rootPaths() const;
    // Where the history lives; absent without a data folder.
    std::optional<QString> historyPath() const;

    std::optional<StorageSnapshot> latestSnapshot() const;
    std::optional<StorageComparison> comparison(int days) const;
    QList<StorageChange> latestSizes() const;
    QList<StorageChange> reclaimCandidates() const;
    QList<StorageChange> handOffCandidates() const;
    std::uint64_t rebuildableTotal() const;
    std::optional<StorageLocation> locationForPath(const QString& path) const;
    QList<double> freeSpaceSeries() const;
    std::optional<std::pair<double, double>> freeSpaceDomain() const;

    // The detail of a user-initiated measurement's outcome.
    std::optional<QString> outcomeDetail() const;

    std::function<void()> onUserScanCompleted;

signals:
    void snapshotsChanged();
    void isScanningChanged();
    void scanProgressChanged();
    void lastResultChanged();
    void lastErrorChanged();
    // A measurement has been stored (after lastResult, when there is one).
    void measurementFinished();

private:
    void loadHistory();
    void save();
    void reportProgress(std::int64_t done, std::int64_t total);
    void finish(StorageSnapshot snapshot, bool userInitiated);
    void setScanning(bool scanning);
    void setProgress(const ui::ScanProgress& progress);
    void setLastError(std::optional<QString> error);

    QList<StorageLocation> locations_;
    mutable std::optional<QSet<QString>> rootPaths_;
    QList<StorageSnapshot> snapshots_;
    bool scanning_ = false;
    QFuture<StorageSnapshot> measuring_;
    ui::ScanProgress progress_;
    ui::ActionOutcome lastResult_;
    std::optional<QString> lastError_;
    QTimer launchCheck_;
    QTimer timer_;
    bool started_ = false;
    // An unreadable history file that has not been copied aside yet; nothing is saved over it.
    bool historyStuck_ = false; // an unreadable history is there and could not be moved aside
};

} // namespace kestrova::storage
