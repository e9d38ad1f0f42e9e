#include "platform/linux/XdgInstalledApps.h"

#include "platform/linux/ProcFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace kestrova::platform::linux_ {
namespace {

QString rooted(const QString& root, const char* rel) { return QString::fromStdString(joinRoot(root, rel)); }

// The keys of the [Desktop Entry] group; other groups (actions) are ignored.
QHash<QString, QString> desktopEntryKeys(const QString& path) {
    QHash<QString, QString> keys;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return keys;
    bool inEntry = false;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        if (line.startsWith(QLatin1Char('['))) {
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inEntry) continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0) continue;
        const QString key = line.left(eq).trimmed();
        if (!keys.contains(key)) keys.insert(key, line.mid(eq + 1).trimmed());
    }
    return keys;
}

QString localisedName(const QHash<QString, QString>& keys) {
    QString loc;
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        loc = qEnvironmentVariable(var);
        if (!loc.isEmpty()) break;
    }
    loc = loc.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    if (!loc.isEmpty() && loc != QLatin1String("C") && loc != QLatin1String("POSIX")) {
        for (const QString& l : {loc, loc.section(QLatin1Char('_'), 0, 0)}) {
            const auto it = keys.constFind(QStringLiteral("Name[%1]").arg(l));
            if (it != keys.constEnd()) return *it;
        }
    }
    return keys.value(QStringLiteral("Name"));
}

// The program an Exec line starts: the first word, quotes removed, after any "env NAME=value".
QString execProgram(const QString& exec) {
    QStringList words;
    QString cur;
    bool quoted = false;
    for (const QChar c : exec) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (c.isSpace() && !quoted) {
            if (!cur.isEmpty()) words << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.isEmpty()) words << cur;
    qsizetype i = 0;
    if (!words.isEmpty() && QFileInfo(words[0]).fileName() == QLatin1String("env"))
        for (i = 1; i < words.size() && words[i].contains(QLatin1Char('=')); ++i) {
        }
    return i < words.size() ? words[i] : QString();
}

QString resolveProgram(const QString& program) {
    if (program.isEmpty()) return {};
    if (program.startsWith(QLatin1Char('/'))) return QFileInfo::exists(program) ? program : QString();
    for (const QString& dir : qEnvironmentVariable("PATH", QStringLiteral("/usr/bin:/bin")).split(QLatin1Char(':'))) {
        const QString candidate = dir + QLatin1Char('/') + program;
        if (QFileInfo(candidate).isExecutable()) return candidate;
    }
    return {};
}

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

InstalledApp XdgInstalledApps::entryApp(const QString& path, const QHash<QString, QString>& keys, const QString& id) {
    InstalledApp app;
    app.entryPath = path;
    app.name = localisedName(keys);
    if (!keys.contains(QStringLiteral("Name"))) app.name = id;

    const QString flatpak = keys.value(QStringLiteral("X-Flatpak"));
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
    const QString program = execProgram(keys.value(QStringLiteral("Exec")));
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
    QString target = keys.value(QStringLiteral("TryExec"));
    target = resolveProgram(target.isEmpty() ? program : target);
    app.measurePath = target;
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
            const auto keys = desktopEntryKeys(path);
            if (keys.value(QStringLiteral("Type")) != QLatin1String("Application")) continue;
            if (keys.value(QStringLiteral("NoDisplay")) == QLatin1String("true") ||
                keys.value(QStringLiteral("Hidden")) == QLatin1String("true"))
                continue;
            apps.push_back(entryApp(path, keys, id));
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
