/*
 * Returns the battery reading and its health from two separate fields, so a test can supply one
 * and leave the other absent.
 */
#pragma once

#include "platform/PowerSupply.h"

namespace kestrova::platform::fake {

class FakePowerSupply final : public PowerSupply {
public:
    std::optional<BatteryReading> battery() override { return batteryReading; }
    std::optional<BatteryHealthReading> health() override { return healthReading; }
    std::optional<BatteryReading> batteryReading;
    std::optional<BatteryHealthReading> healthReading;
};

} // namespace kestrova::platform::fake
