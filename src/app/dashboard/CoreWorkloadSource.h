#pragma once

#include "disks/DiskIOMonitor.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace kestrova::app {

// The processor time by work class from the disk input/output monitor's passes, for the Cores page.
class CoreWorkloadSource : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kestrova::disks::DiskIOMonitor* diskIO READ diskIO WRITE setDiskIO NOTIFY diskIOChanged)
    Q_PROPERTY(QVariant workload READ workload NOTIFY workloadChanged)
public:
    explicit CoreWorkloadSource(QObject* parent = nullptr) : QObject(parent) {}

    disks::DiskIOMonitor* diskIO() const { return monitor_; }
    void setDiskIO(disks::DiskIOMonitor* monitor);
    // Empty without a monitor.
    QVariant workload() const;

signals:
    void diskIOChanged();
    void workloadChanged();

private:
    QPointer<disks::DiskIOMonitor> monitor_;
    QMetaObject::Connection connection_;
};

} // namespace kestrova::app
