/*
 * Hands a disk monitor's core workload to QML, following one monitor at a time: the old connection
 * is dropped before the new one is made.
 */
#include "app/dashboard/CoreWorkloadSource.h"

namespace kestrova::app {

void CoreWorkloadSource::setDiskIO(disks::DiskIOMonitor* next) {
    if (next == monitor_) return;
    disconnect(connection_);
    monitor_ = next;
    if (monitor_)
        connection_ = connect(monitor_, &disks::DiskIOMonitor::coreWorkloadChanged, this,
                              &CoreWorkloadSource::workloadChanged);
    emit diskIOChanged();
    // A new monitor brings another workload, and none brings an empty one.
    emit workloadChanged();
}

QVariant CoreWorkloadSource::workload() const {
    return monitor_ ? QVariant::fromValue(monitor_->coreWorkload()) : QVariant();
}

} // namespace kestrova::app
