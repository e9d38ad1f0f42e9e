#pragma once

#include "core/BatteryStatus.h"
#include "core/FanReading.h"
#include "core/ResourceSnapshot.h"
#include "core/SensorReading.h"
#include "fleet/FleetSnapshot.h"

#include <QList>
#include <optional>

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

// This computer's snapshot from what the monitors last published; it samples nothing of its own.
struct FleetSnapshotBuilder {
    // The monitors' published values, as build() reads them.
    struct Readings {
        core::ResourceSnapshot system;
        double rateIn = 0;
        double rateOut = 0;
        QList<core::SensorReading> temperatures;
        QList<core::FanReading> fans;
        std::optional<core::BatteryStatus> battery;
        qint64 processCount = 0;
    };

    static FleetSnapshot build(core::SystemMonitor& monitor, network::NetworkMonitor& network,
                               hardware::SensorsMonitor& sensors, hardware::PowerMonitor& power);
    // The record for given readings, with this computer's identity, name, model, system, version and
    // uptime; the capture time is taken last.
    static FleetSnapshot compose(const Readings& readings);

    // The largest finite temperature; the largest fan speed cut toward zero, over the fans whose speed is
    // a finite number in the 64-bit range (a sensor glitch must not make every request fail).
    static std::optional<double> hottest(const QList<core::SensorReading>& temperatures);
    static std::optional<qint64> fastestFan(const QList<core::FanReading>& fans);

    // The hardware model, read once per process.
    static QString model();
};

} // namespace kestrova::fleet
