/*
 * Matches a mount point against a fixed list of system directories, built once on first use and
 * shared by later calls.
 */
#include "platform/BlockStorage.h"

#include <QStringList>

namespace kestrova::platform {

const QStringList& systemMountRoots() {
    static const QStringList roots{QStringLiteral("/boot"),          QStringLiteral("/efi"),
                                   QStringLiteral("/snap"),          QStringLiteral("/var/snap"),
                                   QStringLiteral("/var/lib/snapd"), QStringLiteral("/var/lib/docker"),
                                   QStringLiteral("/var/lib/containers")};
    return roots;
}

bool isSystemMountPoint(const QString& mountPoint) {
    for (const QString& root : systemMountRoots()) {
        if (mountPoint == root) return true;
        // The slash check keeps the match on whole path components: "/boot/efi" lies under
        // "/boot", but "/bootstrap" does not.
        if (mountPoint.startsWith(root) && mountPoint.size() > root.size() && mountPoint[root.size()] == QLatin1Char('/'))
            return true;
    }
    return false;
}

} // namespace kestrova::platform
