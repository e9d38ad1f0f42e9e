#pragma once

#include <QtGlobal>
#include <memory>
#include <optional>

namespace kestrova::platform {

// The system battery as one figure (several batteries combined), as the desktop's power indicator shows it.
struct BatteryReading {
    int percent = 0; // 0…100
    bool isCharging = false;
    bool isPluggedIn = false;
    std::optional<qint64> minutesRemaining; // to full while charging, else to empty
    bool operator==(const BatteryReading&) const = default;
};

// Charge cycles and capacities in one unit (µWh or µAh as the driver reports).
struct BatteryHealthReading {
    qint64 cycleCount = 0;
    qint64 designCapacity = 0;
    qint64 currentCapacity = 0;
    bool operator==(const BatteryHealthReading&) const = default;
};

class PowerSupply {
public:
    virtual ~PowerSupply() = default;
    // Absent without a system battery (desktops; peripheral batteries do not count).
    virtual std::optional<BatteryReading> battery() = 0;
    // Absent when the driver reports no cycle count or no design capacity.
    virtual std::optional<BatteryHealthReading> health() = 0;

    static std::shared_ptr<PowerSupply> makeDefault();
};

} // namespace kestrova::platform
