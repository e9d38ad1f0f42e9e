#pragma once

#include <memory>

namespace kestrova::platform {

// How hard the machine is being held back by heat. Unknown when nothing reports it.
enum class ThermalLevel { unknown, nominal, fair, serious, critical };

class ThermalState {
public:
    virtual ~ThermalState() = default;
    virtual ThermalLevel level() = 0;

    static std::shared_ptr<ThermalState> makeDefault();
};

} // namespace kestrova::platform
