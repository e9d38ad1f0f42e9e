/*
 * Reports whatever thermal level a test has set, and unknown until then.
 */
#pragma once

#include "platform/ThermalState.h"

namespace kestrova::platform::fake {

class FakeThermalState final : public ThermalState {
public:
    ThermalLevel current = ThermalLevel::unknown;
    ThermalLevel level() override { return current; }
};

} // namespace kestrova::platform::fake
