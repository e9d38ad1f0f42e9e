#pragma once

#include "disks/DriveIdentity.h"
#include "disks/DriveRates.h"
#include "disks/DriveTransfer.h"
#include "disks/DriveVolume.h"

#include <QList>
#include <optional>

namespace kestrova::disks {

// A drive as the monitor publishes it; lists know it by its kernel name. Volumes are fixed for the
// record's life: a change of volumes makes a new record.
struct Drive {
    QString bsdName;
    QString name;
    DriveBus bus = DriveBus::unknown;
    DriveMedium medium = DriveMedium::unknown;
    bool isInternal = false;
    bool isRemovable = false;
    quint64 capacityBytes = 0;
    QList<DriveVolume> volumes;
    DriveRates rates;
    QList<double> readHistory;
    QList<double> writeHistory;
    double peakBytesPerSecond = 0;
    std::optional<DriveTransfer> activeTransfer;
    std::optional<DriveTransfer> lastTransfer;
    bool operator==(const Drive&) const = default;

    struct VolumeGroups {
        QList<DriveVolume> primary;
        QList<DriveVolume> system;
        bool operator==(const VolumeGroups&) const = default;
    };

    // The title everywhere: the drive's name, else its root volume's, else its first volume's, else
    // the kernel name. Only emptiness is tested; trimming is the reader's work.
    QString displayName() const;
    // "Internal · SSD · PCIe" and the like.
    QString subtitle() const;
    bool isTransferring() const { return activeTransfer.has_value(); }
    // Volumes on the system's own mounts (boot, snaps, containers) apart from the rest, each in order.
    VolumeGroups volumeGroups() const;
};

} // namespace kestrova::disks
