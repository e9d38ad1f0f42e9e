/*
 * Derives a drive's title, subtitle and volume grouping from the fields of its record, afresh on
 * each call.
 */
#include "disks/Drive.h"

#include "platform/BlockStorage.h"

namespace kestrova::disks {

QString Drive::displayName() const {
    if (!name.isEmpty()) return name;
    if (volumes.isEmpty()) return bsdName;
    // The root volume wins wherever it stands in the list, so the first volume's name serves only
    // when none is mounted at "/".
    for (const DriveVolume& v : volumes)
        if (v.mountPoint == QLatin1String("/")) return v.name;
    return volumes.constFirst().name;
}

QString Drive::subtitle() const {
    const QString separator = QStringLiteral(" \u00B7 ");
    QString text = isInternal ? QStringLiteral("Internal") : QStringLiteral("External");
    // An unknown medium adds no part: an external USB drive then reads "External · USB".
    if (medium == DriveMedium::solidState) text += separator + QStringLiteral("SSD");
    else if (medium == DriveMedium::rotational) text += separator + QStringLiteral("HDD");
    return text + separator + driveBusLabel(bus);
}

Drive::VolumeGroups Drive::volumeGroups() const {
    VolumeGroups groups;
    for (const DriveVolume& v : volumes)
        (platform::isSystemMountPoint(v.mountPoint) ? groups.system : groups.primary).append(v);
    return groups;
}

} // namespace kestrova::disks
