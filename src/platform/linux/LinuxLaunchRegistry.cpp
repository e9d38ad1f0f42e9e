/*
 * Lists the programs that systemd units and desktop autostart entries can launch, for the user and
 * for the whole system. scan() walks the folders in a fixed order, user folders first, and two
 * sets that live for one scan carry what earlier folders contained into the later ones. Unit files
 * pass through unitProgram() to find their program, while desktop files go through DesktopEntry
 * and shownIn() to tell whether they would really start. Folder paths come from Places and are
 * mapped below its root by inRoot().
 */
#include "platform/linux/LinuxLaunchRegistry.h"

#include "platform/DirectoryListing.h"
#include "platform/NativePath.h"
#include "platform/RegularFile.h"
#include "platform/linux/DesktopEntry.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <cstdlib>

namespace kestrova::platform::linux_ {
namespace {

const QString userAgent = QStringLiteral("User Agent");
const QString systemAgent = QStringLiteral("System Agent");
const QString systemDaemon = QStringLiteral("System Daemon");

// Direct entries ending in `suffix` (case-sensitive), hidden ones included, folders left out, in name
// order. Names are listed as bytes, so one that is not valid UTF-8 is still opened by its own name.
QList<ListedEntry> listed(const QString& dir, const QString& suffix) {
    // A folder that cannot be listed gives an empty result, so scan() needs no special case for
    // missing folders. A file named just like the suffix is left out, since no name would remain.
    QList<ListedEntry> out;
    const auto all = listDirectory(dir, /*includeHidden=*/true);
    if (!all) return out;
    for (const ListedEntry& e : *all)
        if (e.name.endsWith(suffix, Qt::CaseSensitive) && e.name.size() > suffix.size() &&
            !(e.facts && e.facts->isDirectory))
            out.push_back(e);
    return out;
}

bool isLink(const ListedEntry& e) { return e.facts && e.facts->isSymlink; }

// Where every link on the way leads; empty when the path does not resolve.
QString resolved(const QString& path) {
    char* real = ::realpath(nativePath(path).constData(), nullptr);
    if (!real) return {};
    // realpath allocates the buffer, so it has to be copied before it is freed.
    const QString out = pathFromNative(QByteArray(real));
    ::free(real);
    return out;
}

// Takes a quoted program up to the next quote, so "/opt/my app/run" -x gives /opt/my app/run. An
// unquoted one ends at the first whitespace, and a missing closing quote takes all the rest.
QString firstWord(const QString& value) {
    const QString v = value.trimmed();
    if (v.startsWith(QLatin1Char('"'))) {
        const qsizetype end = v.indexOf(QLatin1Char('"'), 1);
        return end < 0 ? v.mid(1) : v.mid(1, end - 1);
    }
    const qsizetype space = v.indexOf(QRegularExpression(QStringLiteral("\\s")));
    return space < 0 ? v : v.left(space);
}

} // namespace

LinuxLaunchRegistry::LinuxLaunchRegistry(Places places) : places_(std::move(places)) {}

// Relative paths in these variables are ignored, as the XDG base directory specification asks, and
// the defaults apply when nothing usable remains. The order of the config folders is kept because
// scan() treats it as precedence.
LinuxLaunchRegistry::Places LinuxLaunchRegistry::fromEnvironment() {
    Places p;
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || !QDir::isAbsolutePath(config)) config = QDir::homePath() + QStringLiteral("/.config");
    p.userConfig = config;
    const QString dirs = qEnvironmentVariable("XDG_CONFIG_DIRS");
    for (const QString& d : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(d)) p.configDirs << d;
    if (p.configDirs.isEmpty()) p.configDirs << QStringLiteral("/etc/xdg");
    p.currentDesktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    return p;
}

// With root /tmp/t, /etc/xdg becomes /tmp/t/etc/xdg. An empty root means the same as "/" and
// leaves the path alone.
QString LinuxLaunchRegistry::inRoot(const QString& path) const {
    if (places_.root.isEmpty() || places_.root == QLatin1String("/")) return path;
    return QDir::cleanPath(places_.root + QLatin1Char('/') + path);
}

QString LinuxLaunchRegistry::userAutostartDir() const { return inRoot(places_.userConfig + QStringLiteral("/autostart")); }

// Searches the PATH of the running process, not the configured root; the result is empty when
// there is no such program.
QString LinuxLaunchRegistry::systemctl() const { return QStandardPaths::findExecutable(QStringLiteral("systemctl")); }

QString LinuxLaunchRegistry::unitProgram(const QByteArray& text) {
    // A unit file is an ini-like key file; QSettings would mangle it, so it is read line by line here.
    bool inService = false;
    for (QByteArray raw : text.split('\n')) {
        if (raw.endsWith('\r')) raw.chop(1);
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';'))) continue;
        if (line.startsWith(QLatin1Char('['))) {
            // Each section header sets the flag anew, so an ExecStart under another section does
            // not count.
            inService = line == QLatin1String("[Service]");
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!inService || eq < 0 || line.left(eq).trimmed() != QLatin1String("ExecStart")) continue;
        QString value = line.mid(eq + 1).trimmed();
        if (value.isEmpty()) continue; // an empty assignment resets the list
        // Any run of prefix characters is skipped: "-/usr/bin/foo --bar" gives /usr/bin/foo.
        qsizetype i = 0;
        while (i < value.size() && QStringLiteral("@-:+!").contains(value.at(i))) ++i;
        return firstWord(value.mid(i));
    }
    return {};
}

bool LinuxLaunchRegistry::shownIn(const QString& onlyShowIn, const QString& notShowIn, const QString& currentDesktop) {
    const QStringList current = currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    // True when at least one desktop of the semicolon list is among the current ones.
    // "GNOME;XFCE;" meets "ubuntu:GNOME"; the comparison is case-sensitive.
    const auto meets = [&](const QString& list) {
        for (const QString& d : list.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (current.contains(d.trimmed())) return true;
        return false;
    };
    // An empty list sets no condition. With no current desktop, a filled OnlyShowIn keeps the
    // entry from starting, while NotShowIn has no effect.
    if (!onlyShowIn.trimmed().isEmpty() && !meets(onlyShowIn)) return false;
    if (!notShowIn.trimmed().isEmpty() && meets(notShowIn)) return false;
    return true;
}

std::vector<LaunchRegistry::Entry> LinuxLaunchRegistry::scan() const {
    std::vector<Entry> out;
    QSet<QString> seen; // canonical paths, so a folder reached twice lists once

    const auto units = [&](const QString& dir, const QString& kind, Owner owner) {
        for (const ListedEntry& fi : listed(inRoot(dir), QStringLiteral(".service"))) {
            const QString canonical = resolved(fi.path);
            // Outside the user's folder a link is an alias or a mask; in it, a link to /dev/null masks.
            if (isLink(fi) && (owner != Owner::user || canonical == QLatin1String("/dev/null"))) continue;
            if (fi.name.contains(QLatin1String("@autostart."))) continue;
            // Units in the user's folder are always listed, but their targets are remembered. If a
            // user link points to /usr/lib/systemd/user/a.service, the unit appears once, as the
            // user's, and is skipped when that folder is reached. An unresolved path is empty and
            // must not match another one.
            if (!canonical.isEmpty() && owner != Owner::user && seen.contains(canonical)) continue;
            seen.insert(canonical);
            const auto file = readRegularFile(fi.path, DesktopEntry::maxBytes);
            if (!file.ok()) continue;
            Entry e;
            e.path = fi.path;
            e.name = fi.name;
            e.folderKind = kind;
            e.owner = owner;
            e.format = Format::unit;
            e.program = unitProgram(file.bytes);
            out.push_back(std::move(e));
        }
    };

    QSet<QString> autostartIds; // an earlier folder's entry overrides a later one of the same ID
    const auto autostart = [&](const QString& dir, const QString& kind, Owner owner) {
        for (const ListedEntry& fi : listed(inRoot(dir), QStringLiteral(".desktop"))) {
            const auto read = readRegularFile(fi.path, DesktopEntry::maxBytes);
            if (!read.ok()) continue;
            const QByteArray& text = read.bytes;
            Entry e;
            e.path = fi.path;
            // Cuts the 8 characters of ".desktop", which leaves the ID that is compared between
            // folders: foo.desktop gives foo.
            e.name = fi.name.chopped(8);
            e.folderKind = kind;
            e.owner = owner;
            e.format = Format::autostart;
            // The ID is claimed before the content is looked at, so a hidden or disabled entry in
            // the user's folder still switches off the system entry of the same name. The
            // overridden entry stays in the list but is not marked active.
            const bool effective = !autostartIds.contains(e.name);
            autostartIds.insert(e.name);
            if (const auto entry = DesktopEntry::parse(text)) {
                e.program = entry->execProgram();
                // A missing key counts as enabled; only the exact value "false" disables the
                // entry.
                const bool enabledKey = !entry->contains(QStringLiteral("X-GNOME-Autostart-enabled")) ||
                                        entry->string(QStringLiteral("X-GNOME-Autostart-enabled")) != QLatin1String("false");
                e.autostartActive = effective && !entry->hidden() && enabledKey &&
                                    shownIn(entry->string(QStringLiteral("OnlyShowIn")),
                                            entry->string(QStringLiteral("NotShowIn")), places_.currentDesktop) &&
                                    !entry->tryExecMissing();
            }
            out.push_back(std::move(e));
        }
    };

    // The order matters: the user's folders must come before the shared ones, and configDirs must
    // keep their sequence, or the wrong entry would count as the effective one.
    units(places_.userConfig + QStringLiteral("/systemd/user"), userAgent, Owner::user);
    autostart(places_.userConfig + QStringLiteral("/autostart"), userAgent, Owner::user);
    units(QStringLiteral("/etc/systemd/user"), systemAgent, Owner::installed);
    for (const QString& d : places_.configDirs) autostart(d + QStringLiteral("/autostart"), systemAgent, Owner::installed);
    units(QStringLiteral("/etc/systemd/system"), systemDaemon, Owner::installed);
    units(QStringLiteral("/usr/lib/systemd/user"), systemAgent, Owner::system);
    units(QStringLiteral("/usr/lib/systemd/system"), systemDaemon, Owner::system);
    return out;
}

} // namespace kestrova::platform::linux_

namespace kestrova::platform {
std::shared_ptr<LaunchRegistry> LaunchRegistry::makeDefault() {
    // The environment is read once, when the registry is made; later changes to the variables do
    // not reach it.
    return std::make_shared<linux_::LinuxLaunchRegistry>(linux_::LinuxLaunchRegistry::fromEnvironment());
}
} // namespace kestrova::platform
