#include "fleet/FleetSnapshotBuilder.h"

namespace kestrova::fleet {

FleetSnapshot FleetSnapshotBuilder::build(core::SystemMonitor&, network::NetworkMonitor&, hardware::SensorsMonitor&,
                                          hardware::PowerMonitor&) {
    return {QDateTime::currentDateTimeUtc()};
}

} // namespace kestrova::fleet
