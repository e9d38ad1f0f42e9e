#pragma once

#include "ShotPages.h"

namespace kestrova::shot {

// The Drives section over the fixture layout of an NVMe system disk, a USB stick and a disk image,
// with the stick being written to, after a few samples.
QImage renderDrivesFixture(ShotOptions& options);

} // namespace kestrova::shot
