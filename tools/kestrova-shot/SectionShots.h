#pragma once

#include "ShotPages.h"

namespace kestrova::shot {

// The CPU, Memory and Cores sections over the real sampler of this machine, after a few seconds of sampling.
QImage renderCpuSection(ShotOptions& options);
QImage renderMemorySection(ShotOptions& options);
QImage renderCoresSection(ShotOptions& options);

} // namespace kestrova::shot
