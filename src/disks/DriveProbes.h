#pragma once

#include "disks/DriveCounters.h"
#include "disks/DriveIdentity.h"
#include "disks/DriveVolume.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <optional>

namespace kestrova::platform {
class BlockStorage;
}

namespace kestrova::disks {

// The four storage probes. Each is stateless, returns a plain map or set and never fails: what
// cannot be read is left out. They run on any thread.
QHash<QString, DriveIdentity> readDriveIdentities(platform::BlockStorage& storage);
QHash<QString, DriveCounters> readDriveCounters(platform::BlockStorage& storage);
// Volumes by the kernel name of their whole disk, each list in volumeOrder.
QHash<QString, QList<DriveVolume>> readDriveVolumes(platform::BlockStorage& storage);
QSet<QString> mountedDiskDevices(platform::BlockStorage& storage);

// The space a user may fill: the larger of the available figure and the space for important use
// (where the system has that notion), but never more than the size.
quint64 volumeFreeBytes(quint64 totalBytes, quint64 availableBytes, std::optional<quint64> importantCapacity);
// The label, else the system's name for "/" ("System" when unknown), else the mount point's last part.
QString volumeDisplayName(const QString& mountPoint, const QString& label, const std::optional<QString>& systemName);
// "/" first, then larger volumes first.
bool volumeOrder(const DriveVolume& a, const DriveVolume& b);

} // namespace kestrova::disks
