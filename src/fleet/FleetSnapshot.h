#pragma once

#include <QDateTime>

namespace kestrova::fleet {

// This computer's snapshot as served to paired peers.
struct FleetSnapshot {
    QDateTime capturedAt;
};

} // namespace kestrova::fleet
