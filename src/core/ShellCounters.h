#pragma once

#include "core/Shell.h"

#include <functional>

namespace kestrova::core {

// Changes the process-wide counters in one critical section of their one lock.
void shellCountersAdd(std::int64_t ShellCounters::*field, std::int64_t delta);
void shellCountersUpdate(const std::function<void(ShellCounters&)>& change);

} // namespace kestrova::core
