#include "app/dashboard/CoreWorkloadSource.h"

#include "disks/DiskIOMonitor.h"

namespace kestrova::app {

QObject* CoreWorkloadSource::diskIO() const { return monitor_; }

void CoreWorkloadSource::setDiskIO(QObject* monitor) {
    auto* next = qobject_cast<disks::DiskIOMonitor*>(monitor);
    if (next == monitor_) return;
    disconnect(connection_);
    monitor_ = next;
    if (monitor_)
        connection_ = connect(monitor_, &disks::DiskIOMonitor::coreWorkloadChanged, this,
                              &CoreWorkloadSource::workloadChanged);
    emit diskIOChanged();
    emit workloadChanged();
}

QVariant CoreWorkloadSource::workload() const {
    return monitor_ ? QVariant::fromValue(monitor_->coreWorkload()) : QVariant();
}

} // namespace kestrova::app
