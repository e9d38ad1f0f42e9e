#pragma once

#include <QString>

namespace kestrova::core {

// The build number the build was configured with: a packaged build's own, else the checkout's commit
// count; empty when neither was known. Settings' About row and the diagnostic report quote it.
QString buildNumber();

} // namespace kestrova::core
