#pragma once

#include <QObject>
#include <functional>

namespace kestrova::storage {

// The storage-location ledger. Not built yet: it keeps no snapshots and measures nothing.
class StorageLedger : public QObject {
    Q_OBJECT
public:
    explicit StorageLedger(QObject* parent = nullptr);

    // Loads the stored history and schedules the measurement checks.
    void start();
    qsizetype snapshotCount() const { return snapshotCount_; }
    void setSnapshotCount(qsizetype count) { snapshotCount_ = count; }

    std::function<void()> onUserScanCompleted;

private:
    qsizetype snapshotCount_ = 0;
};

} // namespace kestrova::storage
