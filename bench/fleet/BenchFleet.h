#pragma once

// What the fleet server benches serve: one small record, and the token their peers present.
#include "fleet/FleetSnapshot.h"

#include <QDateTime>
#include <QString>

namespace kestrova::bench {

inline const QString fleetToken = QStringLiteral("0123456789abcdef0123456789abcdef");

inline fleet::FleetSnapshot smallFleetRecord() {
    fleet::FleetSnapshot s;
    s.machineID = "6F1E8A7C-2B0D-4C3E-9A51-0D2E7B4F8C19";
    s.name = "bench host";
    s.cpuPercent = 37.5;
    s.memoryUsedBytes = 8ULL << 30;
    s.memoryTotalBytes = 16ULL << 30;
    s.capturedAt = QDateTime::currentDateTimeUtc();
    return s;
}

} // namespace kestrova::bench
