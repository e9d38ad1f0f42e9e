#pragma once

#include "ShotPages.h"

namespace kestrova::shot {

// Points HOME at a home of the tool's own with the catalogue's folders holding files of a few sizes,
// and stores three snapshots of it in the temporary data folder, so the ledger starts with history.
void seedStorageHome();

// The Storage section alone over the seeded home's ledger and a reviewer.
QImage renderStorageSection(ShotOptions& options);

} // namespace kestrova::shot
