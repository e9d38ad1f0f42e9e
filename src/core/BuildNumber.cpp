/*
 * Turns the build-number macro, given a default when undefined, into a QString.
 */
#include "core/BuildNumber.h"

#ifndef KESTROVA_BUILD_NUMBER
#define KESTROVA_BUILD_NUMBER ""
#endif

namespace kestrova::core {

QString buildNumber() { return QStringLiteral(KESTROVA_BUILD_NUMBER); }

} // namespace kestrova::core
