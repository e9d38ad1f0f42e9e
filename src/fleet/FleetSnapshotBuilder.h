#pragma once

#include "fleet/FleetSnapshot.h"

namespace kestrova::core {
class SystemMonitor;
}
namespace kestrova::network {
class NetworkMonitor;
}
namespace kestrova::hardware {
class SensorsMonitor;
class PowerMonitor;
}

namespace kestrova::fleet {

struct FleetSnapshotBuilder {
    static FleetSnapshot build(core::SystemMonitor& monitor, network::NetworkMonitor& network,
                               hardware::SensorsMonitor& sensors, hardware::PowerMonitor& power);
};

} // namespace kestrova::fleet
