#include "platform/linux/XdgInstalledApps.h"

#include "platform/linux/DesktopEntry.h"
#include "platform/linux/ProcFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace kestrova::platform::linux_ {
namespace {

QString rooted(const QString& root, const char* rel) { return QString::fromStdString(joinRoot(root, rel)); }

} // namespace

XdgInstalledApps::XdgInstalledApps() {
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty()) dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty()) dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    QStringList dirs{dataHome + QStringLiteral("/applications")};
    for (const QString& d : dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) dirs << d + QStringLiteral("/applications");
    dirs << dataHome + QStringLiteral("/flatpak/exports/share/applications")
         << QStringLiteral("/var/lib/flatpak/exports/share/applications")
         << QStringLiteral("/var/lib/snapd/desktop/applications");
    dirs.removeDuplicates();
    layout_.applicationDirs = dirs;
    layout_.home = QDir::homePath();
    layout_.appImageDir = layout_.home + QStringLiteral("/Applications");
}

QHash<QString, quint64> XdgInstalledApps::parseDpkgStatus(const QByteArray& status) {
    QHash<QString, quint64> sizes;
    QString package;
    std::optional<quint64> size;
    auto flush = [&] {
        if (!package.isEmpty() && size) sizes.insert(package, *size);
        package.clear();
        size.reset();
    };
    for (const QByteArray& raw : status.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty()) {
            flush();
        } else if (line.startsWith("Package:")) {
            package = QString::fromUtf8(line.mid(8).trimmed());
        } else if (line.startsWith("Installed-Size:")) {
            bool ok = false;
            const quint64 v = line.mid(15).trimmed().toULongLong(&ok);
            if (ok) size = v;
        }
    }
    flush();
    return sizes;
}

void XdgInstalledApps::loadDpkg() {
    const QString statusPath = rooted(layout_.root, "/var/lib/dpkg/status");
    const QFileInfo info(statusPath);
    if (!info.exists()) {
        installedKiB_.clear();
        ownerOfPath_.clear();
        return;
    }
    // Rebuilt only when dpkg changed something: reading every file list is the costly part.
    if (info.lastModified() == dpkgStamp_) return;
    dpkgStamp_ = info.lastModified();
    QFile status(statusPath);
    installedKiB_ = status.open(QIODevice::ReadOnly) ? parseDpkgStatus(status.readAll()) : QHash<QString, quint64>{};
    ownerOfPath_.clear();
    const QDir infoDir(rooted(layout_.root, "/var/lib/dpkg/info"));
    for (const QString& name : infoDir.entryList({QStringLiteral("*.list")}, QDir::Files)) {
        QFile list(infoDir.filePath(name));
        if (!list.open(QIODevice::ReadOnly)) continue;
        const QString package = name.chopped(5).section(QLatin1Char(':'), 0, 0);
        for (const QByteArray& line : list.readAll().split('\n'))
            if (line.endsWith(".desktop")) ownerOfPath_.insert(QString::fromUtf8(line), package);
    }
}

InstalledApp XdgInstalledApps::entryApp(const QString& path, const DesktopEntry& entry, const QString& id) {
    InstalledApp app;
    app.entryPath = path;
    app.name = entry.contains(QStringLiteral("Name")) ? entry.name() : id;

    const QString flatpak = entry.string(QStringLiteral("X-Flatpak"));
    if (!flatpak.isEmpty() && !flatpak.contains(QLatin1Char('/')) && !flatpak.startsWith(QLatin1Char('.'))) {
        for (const QString& base : {layout_.home + QStringLiteral("/.local/share/flatpak/app/"),
                                    rooted(layout_.root, "/var/lib/flatpak/app/")}) {
            if (QFileInfo(base + flatpak).isDir() && path.startsWith(base.section(QStringLiteral("/app/"), 0, 0))) {
                app.measurePath = base + flatpak;
                return app;
            }
        }
        for (const QString& base : {layout_.home + QStringLiteral("/.local/share/flatpak/app/"),
                                    rooted(layout_.root, "/var/lib/flatpak/app/")}) {
            if (QFileInfo(base + flatpak).isDir()) {
                app.measurePath = base + flatpak;
                return app;
            }
        }
    }
    if (path.contains(QStringLiteral("/snapd/desktop/applications/"))) {
        // "<snap>_<app>.desktop"; the install is the squashfs image of the current revision.
        const QString snap = id.section(QLatin1Char('_'), 0, 0);
        const QString current = QFileInfo(rooted(layout_.root, "/snap/") + snap + QStringLiteral("/current")).symLinkTarget();
        const QString revision = QFileInfo(current).fileName();
        const QString image = rooted(layout_.root, "/var/lib/snapd/snaps/") + snap + QLatin1Char('_') + revision + QStringLiteral(".snap");
        if (!revision.isEmpty() && QFileInfo::exists(image)) {
            app.measurePath = image;
            return app;
        }
    }
    const QString program = entry.execProgram();
    if (program.endsWith(QLatin1String(".AppImage"), Qt::CaseInsensitive) && QFileInfo(program).isFile()) {
        app.measurePath = program;
        return app;
    }
    if (const auto owner = ownerOfPath_.constFind(path); owner != ownerOfPath_.constEnd()) {
        if (const auto kib = installedKiB_.constFind(*owner); kib != installedKiB_.constEnd()) {
            app.knownBytes = *kib * 1024;
            return app;
        }
    }
    const QString tryExec = entry.string(QStringLiteral("TryExec"));
    app.measurePath = DesktopEntry::findExecutable(tryExec.isEmpty() ? program : tryExec);
    return app;
}

std::vector<InstalledApp> XdgInstalledApps::list() {
    loadDpkg();
    std::vector<InstalledApp> apps;
    QSet<QString> seenIds;
    for (const QString& dir : layout_.applicationDirs) {
        const QDir d(dir);
        if (!d.exists()) continue;
        for (const QString& file : d.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
            if (!file.endsWith(QLatin1String(".desktop"))) continue;
            const QString id = file.chopped(8);
            // An entry of the same id earlier in the search path overrides (or hides) this one.
            if (seenIds.contains(id)) continue;
            seenIds.insert(id);
            const QString path = d.filePath(file);
            const auto entry = DesktopEntry::read(path);
            if (!entry || entry->type() != QLatin1String("Application")) continue;
            if (entry->noDisplay() || entry->hidden() || entry->tryExecMissing()) continue;
            apps.push_back(entryApp(path, *entry, id));
        }
    }
    const QDir images(layout_.appImageDir);
    for (const QFileInfo& fi : images.entryInfoList(QDir::Files, QDir::Name)) {
        if (!fi.fileName().endsWith(QLatin1String(".AppImage"), Qt::CaseInsensitive)) continue;
        InstalledApp app;
        app.name = fi.completeBaseName();
        app.entryPath = fi.filePath();
        app.measurePath = fi.filePath();
        apps.push_back(app);
    }
    return apps;
}

} // namespace kestrova::platform::linux_

namespace kestrova::platform {
std::shared_ptr<InstalledApps> InstalledApps::makeDefault() { return std::make_shared<linux_::XdgInstalledApps>(); }
} // namespace kestrova::platform
