#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace kestrova::disks {

// One mounted volume of a drive; lists know it by its mount point.
struct DriveVolume {
    QString name;
    QString mountPoint;
    quint64 totalBytes = 0;
    quint64 freeBytes = 0;
    // In use, where the filesystem counts it apart from what is free (its reserve is then neither).
    std::optional<quint64> usedBytes;
    bool operator==(const DriveVolume&) const = default;
};

} // namespace kestrova::disks
