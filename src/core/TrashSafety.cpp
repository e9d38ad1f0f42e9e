#include "core/TrashSafety.h"

#include "core/PathCanonical.h"
#include "platform/AppPaths.h"
#include "platform/MountPoints.h"
#include "platform/Port.h"
#include "platform/UserIdentity.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QUrl>

namespace kestrova::core {
namespace {

QString canonical(const QString& path) {
    if (path.isEmpty() || !QDir::isAbsolutePath(path)) return {};
    return canonicalPath(QUrl::fromLocalFile(path));
}

void appendCanonical(QStringList& list, const QString& path) {
    const QString c = canonical(path);
    if (!c.isEmpty() && !list.contains(c)) list << c;
}

} // namespace

bool isPathSameOrInside(const QString& path, const QString& root) {
    if (path.isEmpty() || root.isEmpty()) return false;
    QString p = path;
    QString r = root;
    while (p.size() > 1 && p.endsWith(QLatin1Char('/'))) p.chop(1);
    while (r.size() > 1 && r.endsWith(QLatin1Char('/'))) r.chop(1);
    return p == r || isPathStrictlyInside(p, r);
}

TrashSafety TrashSafety::current(const QString& homePath) {
    TrashSafety s;
    s.effectiveUid = platform::port<platform::UserIdentity>().effectiveUid();
    s.home = canonical(homePath);
    s.homeIsFolder = !s.home.isEmpty() && QFileInfo(s.home).isDir();

    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!s.home.isEmpty()) {
        for (const char* relative : {".config", ".local", ".local/share", ".local/state", ".cache"})
            appendCanonical(s.baseFolders, s.home + QLatin1Char('/') + QLatin1String(relative));
    }
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
        appendCanonical(s.baseFolders, env.value(QLatin1String(name)));

    appendCanonical(s.ownFiles, env.value(QStringLiteral("APPIMAGE")));
    const QString executable = platform::port<platform::AppPaths>().executablePath();
    appendCanonical(s.ownFiles, executable);
    if (!executable.isEmpty()) appendCanonical(s.ownFiles, QFileInfo(executable).absolutePath());

    for (const QString& point : platform::port<platform::MountPoints>().mountPoints())
        appendCanonical(s.mountPoints, point);
    return s;
}

bool TrashSafety::passAllowed() const {
    return effectiveUid != 0 && !home.isEmpty() && home != QLatin1String("/") && homeIsFolder;
}

bool TrashSafety::allows(const QString& item) const {
    if (!passAllowed() || item.isEmpty() || item == QLatin1String("/")) return false;
    // The home itself or any folder above it.
    if (isPathSameOrInside(home, item)) return false;
    if (baseFolders.contains(item)) return false;
    for (const QString& own : ownFiles) {
        if (isPathSameOrInside(item, own) || isPathStrictlyInside(own, item)) return false;
    }
    for (const QString& point : mountPoints) {
        if (isPathSameOrInside(point, item)) return false;
    }
    return true;
}

} // namespace kestrova::core
