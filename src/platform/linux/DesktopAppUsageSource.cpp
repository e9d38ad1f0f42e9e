#include "platform/linux/DesktopAppUsageSource.h"

#include "platform/RegularFile.h"
#include "platform/linux/ProcMountPoints.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <sys/stat.h>

namespace kestrova::platform::linux_ {
namespace {

std::optional<QDateTime> newest(std::optional<QDateTime> a, const std::optional<QDateTime>& b) {
    if (!a || (b && *b > *a)) return b;
    return a;
}

// The modification time of the entry itself (a link is not followed); absent when it does not exist.
std::optional<QDateTime> modifiedTime(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec, Qt::UTC);
}

} // namespace

DesktopAppUsageSource::DesktopAppUsageSource() {
    layout_.home = QDir::homePath();
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    layout_.dataHome = !dataHome.isEmpty() && QDir::isAbsolutePath(dataHome) ? dataHome
                                                                              : layout_.home + QStringLiteral("/.local/share");
}

std::optional<QDateTime> DesktopAppUsageSource::gnomeLastSeen(const QByteArray& state, const QString& desktopId) {
    if (desktopId.isEmpty()) return std::nullopt;
    const QString wanted = desktopId + QStringLiteral(".desktop");
    QXmlStreamReader xml(state);
    std::optional<QDateTime> found;
    bool sawRoot = false;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (!sawRoot) {
            if (xml.name() != QLatin1String("application-state")) return std::nullopt;
            sawRoot = true;
            continue;
        }
        if (xml.name() != QLatin1String("application")) continue;
        const auto attrs = xml.attributes();
        if (attrs.value(QLatin1String("id")) != wanted) continue;
        bool ok = false;
        const qint64 seconds = attrs.value(QLatin1String("last-seen")).toLongLong(&ok);
        if (ok && seconds > 0) found = newest(found, QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC));
    }
    // A file cut short or not XML at all says nothing.
    if (xml.hasError() || !sawRoot) return std::nullopt;
    return found;
}

std::optional<QDateTime> DesktopAppUsageSource::accessTime(const QString& file, bool* neverOpened) const {
    if (file.isEmpty()) return std::nullopt;
    const QString path = QFileInfo(file).canonicalFilePath();
    if (path.isEmpty()) return std::nullopt;
    QString base = layout_.root;
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    QFile info(base + QStringLiteral("/proc/self/mountinfo"));
    if (!info.open(QIODevice::ReadOnly)) return std::nullopt;
    // The mount that holds the file is the last listed one with the longest matching point.
    std::optional<ProcMountPoints::Entry> holder;
    for (const ProcMountPoints::Entry& e : ProcMountPoints::parseEntries(info.readAll())) {
        const bool holds = e.point == QLatin1String("/") || path == e.point || path.startsWith(e.point + QLatin1Char('/'));
        if (holds && (!holder || e.point.size() >= holder->point.size())) holder = e;
    }
    if (!holder) return std::nullopt;
    if (holder->options.contains(QLatin1String("noatime")) || holder->options.contains(QLatin1String("ro")))
        return std::nullopt;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    // Running a file moves its access time past its modification time (relatime does so at least once a
    // day, and always when it is not yet later); one not after it was never opened since it was written.
    const auto accessed = std::pair(st.st_atim.tv_sec, st.st_atim.tv_nsec);
    const auto modified = std::pair(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    if (accessed <= modified) {
        if (neverOpened) *neverOpened = true;
        return std::nullopt;
    }
    return QDateTime::fromSecsSinceEpoch(st.st_atim.tv_sec, Qt::UTC);
}

AppLastUse DesktopAppUsageSource::lastUsed(const InstalledApp& app) {
    std::optional<QDateTime> seen;
    // The desktop's file, in the user's folder: read only as a regular file of sane size.
    const RegularFileRead state =
        readRegularFile(layout_.dataHome + QStringLiteral("/gnome-shell/application_state"), 16 << 20);
    if (state.ok()) seen = gnomeLastSeen(state.bytes, app.desktopId);

    bool neverRan = false;
    switch (app.kind) {
    case AppKind::snap:
        if (!app.packageId.isEmpty()) {
            const QString folder = layout_.home + QStringLiteral("/snap/") + app.packageId;
            if (!QFileInfo(folder).isDir()) neverRan = true;
            else seen = newest(seen, modifiedTime(folder + QStringLiteral("/current")));
        }
        break;
    case AppKind::flatpak:
        if (!app.packageId.isEmpty()) {
            const QString folder = layout_.home + QStringLiteral("/.var/app/") + app.packageId;
            if (!QFileInfo(folder).isDir()) neverRan = true;
            else seen = newest(seen, modifiedTime(folder));
        }
        break;
    case AppKind::appImage:
    case AppKind::dpkg:
    case AppKind::desktop: {
        bool unopened = false;
        seen = newest(seen, accessTime(app.executable, &unopened));
        neverRan = unopened;
        break;
    }
    }
    if (seen) return AppLastUse::at(*seen);
    return neverRan ? AppLastUse::never() : AppLastUse::none();
}

} // namespace kestrova::platform::linux_

namespace kestrova::platform {
std::shared_ptr<AppUsageSource> AppUsageSource::makeDefault() { return std::make_shared<linux_::DesktopAppUsageSource>(); }
} // namespace kestrova::platform
