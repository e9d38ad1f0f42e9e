#pragma once

#include <QString>
#include <array>

namespace kestrova::core {

// The power situation; monitors that run for nobody on screen are stretched by its multiplier.
enum class PowerBudget { wall, battery, lowPower };

inline const std::array<PowerBudget, 3>& allPowerBudgets() {
    static const std::array<PowerBudget, 3> all{PowerBudget::wall, PowerBudget::battery, PowerBudget::lowPower};
    return all;
}

inline double multiplier(PowerBudget budget) {
    switch (budget) {
    case PowerBudget::wall: return 1;
    case PowerBudget::battery: return 2;
    case PowerBudget::lowPower: return 4;
    }
    return 1;
}

inline QString toString(PowerBudget budget) {
    switch (budget) {
    case PowerBudget::wall: return QStringLiteral("wall");
    case PowerBudget::battery: return QStringLiteral("battery");
    case PowerBudget::lowPower: return QStringLiteral("lowPower");
    }
    return {};
}

} // namespace kestrova::core
