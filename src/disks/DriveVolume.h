#pragma once

#include <QString>
#include <QtGlobal>

namespace kestrova::disks {

// One mounted volume of a drive; lists know it by its mount point.
struct DriveVolume {
    QString name;
    QString mountPoint;
    quint64 totalBytes = 0;
    quint64 freeBytes = 0;
    bool operator==(const DriveVolume&) const = default;
};

} // namespace kestrova::disks
