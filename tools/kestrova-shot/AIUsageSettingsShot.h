#pragma once

#include "ShotPages.h"

namespace kestrova::shot {

// The Settings section scrolled to AI Usage, over a generated transcript corpus, a folder the parsers
// cannot read, a missing folder, a user rate, and three provider accounts (synced, failing, without a key)
// behind a stand-in keyring and a stand-in provider fetch.
// With `sheet`, the add-provider sheet is open over it, its key rejected.
QImage renderAIUsageSettings(ShotOptions& options, bool sheet = false);

} // namespace kestrova::shot
