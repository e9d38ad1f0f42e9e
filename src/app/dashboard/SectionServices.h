/*
 * Bundles the monitors and managers that section views read into one QObject with a property for
 * each. The pointers are taken once, in the constructor, and can't be replaced afterwards, which
 * is why those properties are CONSTANT. The core workload is the exception: it's read from the
 * disk input/output monitor at each request, and that monitor's change signal is passed on.
 */
#pragma once

#include "disks/DiskIOMonitor.h"
#include "hardware/SensorsMonitor.h"
#include "disks/DriveMonitor.h"
#include "hardware/AudioMonitor.h"
#include "hardware/DisplayMonitor.h"

#include <QObject>
#include <QPointer>
#include <QVariant>

namespace kestrova::app {

// The services the built section views bind to, handed to them by the detail column. Any may be null
// (tests, tools); the views then show no figures.
class SectionServices : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* monitor READ monitor CONSTANT)
    Q_PROPERTY(QObject* processManager READ processManager CONSTANT)
    Q_PROPERTY(QObject* cleaner READ cleaner CONSTANT)
    Q_PROPERTY(QObject* disk READ disk CONSTANT)
    Q_PROPERTY(QObject* power READ power CONSTANT)
    Q_PROPERTY(QObject* history READ history CONSTANT)
    Q_PROPERTY(kestrova::hardware::SensorsMonitor* sensors READ sensors CONSTANT)
    Q_PROPERTY(kestrova::disks::DiskIOMonitor* diskIO READ diskIO CONSTANT)
    Q_PROPERTY(kestrova::disks::DriveMonitor* drives READ drives CONSTANT)
    Q_PROPERTY(QObject* network READ network CONSTANT)
    Q_PROPERTY(QObject* packets READ packets CONSTANT)
    Q_PROPERTY(kestrova::hardware::AudioMonitor* audio READ audio CONSTANT)
    Q_PROPERTY(kestrova::hardware::DisplayMonitor* displays READ displays CONSTANT)
    // The processor time by work class, from the disk input/output monitor's passes.
    Q_PROPERTY(QVariant coreWorkload READ coreWorkload NOTIFY coreWorkloadChanged)
public:
    // Fields default to null, so a caller sets by name just the services it has. This also avoids
    // a long argument list in which the many QObject pointers could be swapped unnoticed.
    struct Services {
        QObject* monitor = nullptr;
        QObject* processManager = nullptr;
        QObject* cleaner = nullptr;
        QObject* disk = nullptr;
        QObject* power = nullptr;
        QObject* history = nullptr;
        QObject* network = nullptr;
        QObject* packets = nullptr;
        disks::DiskIOMonitor* diskIO = nullptr;
        hardware::SensorsMonitor* sensors = nullptr;
        disks::DriveMonitor* drives = nullptr;
        hardware::AudioMonitor* audio = nullptr;
        hardware::DisplayMonitor* displays = nullptr;
    };

    explicit SectionServices(const Services& services, QObject* parent = nullptr)
        : QObject(parent), monitor_(services.monitor), processManager_(services.processManager),
          cleaner_(services.cleaner), disk_(services.disk), power_(services.power), history_(services.history),
          network_(services.network), packets_(services.packets),
          diskIO_(services.diskIO), sensors_(services.sensors), drives_(services.drives), audio_(services.audio),
          displays_(services.displays) {
        // Connecting from a null sender would only log a warning and do nothing, so the step is
        // skipped when there's no monitor.
        if (diskIO_)
            connect(diskIO_, &disks::DiskIOMonitor::coreWorkloadChanged, this, &SectionServices::coreWorkloadChanged);
    }

    // The getters turn the guarded pointers back into plain ones, so a service destroyed in the
    // meantime reads as null instead of dangling.
    QObject* monitor() const { return monitor_; }
    QObject* processManager() const { return processManager_; }
    QObject* cleaner() const { return cleaner_; }
    QObject* disk() const { return disk_; }
    QObject* power() const { return power_; }
    QObject* history() const { return history_; }
    hardware::SensorsMonitor* sensors() const { return sensors_; }
    disks::DiskIOMonitor* diskIO() const { return diskIO_; }
    disks::DriveMonitor* drives() const { return drives_; }
    QObject* network() const { return network_; }
    QObject* packets() const { return packets_; }
    hardware::AudioMonitor* audio() const { return audio_; }
    hardware::DisplayMonitor* displays() const { return displays_; }
    // The workload is wrapped by value. Without a monitor the variant is invalid, which QML sees
    // as undefined, so bindings need to allow for that.
    QVariant coreWorkload() const { return diskIO_ ? QVariant::fromValue(diskIO_->coreWorkload()) : QVariant(); }

signals:
    void coreWorkloadChanged();

private:
    // QPointer doesn't own its target: the services belong to others and may be destroyed before
    // this object.
    QPointer<QObject> monitor_, processManager_, cleaner_, disk_, power_, history_, network_, packets_;
    QPointer<disks::DiskIOMonitor> diskIO_;
    QPointer<hardware::SensorsMonitor> sensors_;
    QPointer<disks::DriveMonitor> drives_;
    QPointer<hardware::AudioMonitor> audio_;
    QPointer<hardware::DisplayMonitor> displays_;
};

} // namespace kestrova::app
