#pragma once

#include "disks/DriveBus.h"
#include "disks/DriveMedium.h"

#include <QString>
#include <QtGlobal>

namespace kestrova::disks {

// What the system says about one physical drive; keyed by its kernel name everywhere in the monitor.
struct DriveIdentity {
    QString bsdName;
    QString name;
    DriveBus bus = DriveBus::unknown;
    DriveMedium medium = DriveMedium::unknown;
    bool isInternal = false;
    bool isRemovable = false;
    quint64 capacityBytes = 0;
    bool operator==(const DriveIdentity&) const = default;
};

} // namespace kestrova::disks
