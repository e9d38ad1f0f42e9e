/*
 * With prefix /usr the launch path is /usr/bin/kestrova; without one, the running executable's.
 */
#include "platform/AppPaths.h"

namespace kestrova::platform {

QString AppPaths::launchProgram() const {
    if (const auto prefix = installedPrefix()) return *prefix + QStringLiteral("/bin/kestrova");
    return executablePath();
}

} // namespace kestrova::platform
