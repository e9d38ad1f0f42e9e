/*
 * Maps a process to the desktop entry of its application, giving the entry's name and file URL.
 * The applications folders are indexed into two tables, one from desktop id to entry and one from
 * executable path to desktop id. Each lookup first compares the folders' time stamps with those of
 * the last index and rebuilds both tables if they differ. It then tries the ids derived from the
 * process's systemd unit name, and after that the executable path.
 */
#include "platform/linux/DesktopAppIdentity.h"

#include "platform/linux/DesktopEntry.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

namespace kestrova::platform {

std::shared_ptr<AppIdentity> AppIdentity::makeDefault() {
    return std::make_shared<linux_::DesktopAppIdentity>();
}

namespace linux_ {
namespace {

// Programs that run other programs: an entry launching through them says nothing about which process
// is the application, so they never match by executable.
bool isLauncher(const QString& base) {
    static const QSet<QString> names = {
        QStringLiteral("sh"),   QStringLiteral("bash"),    QStringLiteral("dash"),     QStringLiteral("zsh"),
        QStringLiteral("env"),  QStringLiteral("flatpak"), QStringLiteral("snap"),     QStringLiteral("gjs"),
        QStringLiteral("sudo"), QStringLiteral("pkexec"),  QStringLiteral("xdg-open"), QStringLiteral("wine"),
        QStringLiteral("java"), QStringLiteral("node"),    QStringLiteral("electron")};
    if (names.contains(base)) return true;
    // Matching by prefix covers versioned interpreters such as python3.11.
    for (const char* prefix : {"python", "perl", "ruby"})
        if (base.startsWith(QLatin1String(prefix))) return true;
    return false;
}

} // namespace

DesktopAppIdentity::DesktopAppIdentity(QStringList dataDirs) : fixedDirs_(std::move(dataDirs)) {}

QStringList DesktopAppIdentity::dataDirs() const {
    // Folders given to the constructor replace the environment's completely.
    if (fixedDirs_) return *fixedDirs_;
    QStringList dirs;
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (home.isEmpty()) home = QDir::homePath() + QStringLiteral("/.local/share");
    // Order is precedence: rebuild keeps the first entry it indexes under an id, so the user's own
    // folder goes before the system ones.
    dirs << home;
    QString system = qEnvironmentVariable("XDG_DATA_DIRS");
    if (system.isEmpty()) system = QStringLiteral("/usr/local/share:/usr/share");
    dirs << system.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    dirs << home + QStringLiteral("/flatpak/exports/share")
         << QStringLiteral("/var/lib/flatpak/exports/share") << QStringLiteral("/var/lib/snapd/desktop");
    // The export folders are often in XDG_DATA_DIRS already; the first occurrence stays, so
    // precedence is unchanged.
    dirs.removeDuplicates();
    return dirs;
}

// One line per folder with its modification time in milliseconds, or nothing after "=" if it is
// missing. Creating a folder, or adding or removing a file directly in it, therefore changes the
// text.
QString DesktopAppIdentity::signature(const QStringList& appDirs) const {
    QString sig;
    for (const QString& d : appDirs) {
        const QFileInfo fi(d);
        sig += d + QLatin1Char('=') +
               (fi.exists() ? QString::number(fi.lastModified().toMSecsSinceEpoch()) : QString()) +
               QLatin1Char('\n');
    }
    return sig;
}

void DesktopAppIdentity::addEntry(const QString& id, const QString& file) {
    const auto entry = DesktopEntry::read(file);
    if (!entry || entry->hidden() || entry->tryExecMissing() || entry->type() != QLatin1String("Application"))
        return;
    const QString name = entry->name();
    if (name.isEmpty()) return;
    // Stored before any executable is considered, so an entry that starts through a launcher can
    // still be found by its id. It also ensures that every id put into byExecutable_ has an entry
    // in byId_.
    byId_.insert(id, Entry{name, QUrl::fromLocalFile(file)});

    const QString idBase = id.chopped(8); // without ".desktop"
    QSet<QString> paths;
    for (const QString& program : {entry->execProgram(), entry->string(QStringLiteral("TryExec"))}) {
        if (program.isEmpty() || isLauncher(QFileInfo(program).fileName())) continue;
        // A bare program name is looked up in PATH, since processes are matched by full path.
        const QString resolved =
            QDir::isAbsolutePath(program) ? program : QStandardPaths::findExecutable(program);
        if (resolved.isEmpty()) continue;
        paths.insert(resolved);
        const QString canonical = QFileInfo(resolved).canonicalFilePath();
        // The symlink's target is indexed too, as a process may be known by either path. A target
        // that is itself a launcher is left out: a link to python3.11 would otherwise claim every
        // script run by it.
        if (!canonical.isEmpty() && !isLauncher(QFileInfo(canonical).fileName())) paths.insert(canonical);
    }
    for (const QString& p : paths) {
        auto it = byExecutable_.find(p);
        if (it == byExecutable_.end()) {
            byExecutable_.insert(p, id);
        } else if (*it != id) {
            // Several entries start one program: only an entry named after the program may claim it;
            // otherwise the program stays unclaimed (an empty id).
            const QString base = QFileInfo(p).fileName();
            const auto namedAfter = [&](const QString& stem) {
                // For the program /usr/bin/maps, both "maps" and "org.example.maps" count as named
                // after it, but "maps-extra" does not.
                return stem == base || stem.endsWith(QLatin1Char('.') + base);
            };
            if (namedAfter(idBase))
                *it = id;
            else if (!it->isEmpty() && !namedAfter(it->chopped(8)))
                *it = QString();
        }
    }
}

void DesktopAppIdentity::rebuild(const QStringList& appDirs) {
    // Both tables go together, because the ids in byExecutable_ are keys into byId_.
    byId_.clear();
    byExecutable_.clear();
    for (const QString& dir : appDirs) {
        QDirIterator it(dir, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        QStringList files;
        while (it.hasNext())
            files << it.next();
        // Directory iteration has no defined order; sorting makes contested ids and executables
        // come out the same on each rebuild.
        files.sort();
        for (const QString& file : files) {
            // The desktop id is the path below applications/, with "/" written as "-".
            QString id = file.mid(dir.size() + 1);
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            if (byId_.contains(id)) continue; // an earlier folder's entry of the same id wins
            addEntry(id, file);
        }
    }
}

// Returns ids without ".desktop", likeliest first; a unit name of another form gives an empty
// list.
QStringList DesktopAppIdentity::desktopIdCandidates(const QString& unit) {
    QString rest;
    QStringList out;
    if (unit.startsWith(QLatin1String("snap.")) && unit.endsWith(QLatin1String(".scope"))) {
        // snap.<snap>.<app>-<id>.scope; snapd names the entry <snap>_<app>.desktop.
        const QString body = unit.mid(5, unit.size() - 11).section(QLatin1Char('-'), 0, 0);
        const QString snap = body.section(QLatin1Char('.'), 0, 0);
        const QString app = body.section(QLatin1Char('.'), 1);
        // For snap.foo.bar-12.scope the candidates are foo_bar, foo_foo and foo.
        if (!app.isEmpty()) out << snap + QLatin1Char('_') + app;
        if (!snap.isEmpty()) out << snap + QLatin1Char('_') + snap << snap;
        out.removeDuplicates();
        return out;
    }
    if (!unit.startsWith(QLatin1String("app-"))) return out;
    if (unit.endsWith(QLatin1String(".scope"))) {
        rest = unit.mid(4, unit.size() - 10);
        const auto dash = rest.lastIndexOf(QLatin1Char('-'));
        // Without a dash there is no suffix to cut, and a dash at the start would leave no name.
        if (dash <= 0) return out;
        rest.truncate(dash); // the random suffix
    } else if (unit.endsWith(QLatin1String(".service"))) {
        rest = unit.mid(4, unit.size() - 12);
        if (const auto at = rest.indexOf(QLatin1Char('@')); at >= 0) rest.truncate(at);
    } else {
        return out;
    }
    // Dashes inside the application id are written \x2d, so a plain dash ends the launcher's name.
    const auto unescape = [](QString s) {
        QString o;
        for (qsizetype i = 0; i < s.size(); ++i) {
            // Needs a backslash, "x" and two more characters, so the read stays inside the string.
            // Invalid hex digits fall through and the backslash is copied as it stands.
            if (s[i] == QLatin1Char('\\') && i + 3 < s.size() && s[i + 1] == QLatin1Char('x')) {
                bool ok = false;
                const int c = s.mid(i + 2, 2).toInt(&ok, 16);
                if (ok) {
                    o += QChar(c);
                    i += 3;
                    continue;
                }
            }
            o += s[i];
        }
        return o;
    };
    if (rest.isEmpty()) return out;
    // The whole rest comes first, as the launcher's name is optional.
    // app-gnome-org.example.Maps-4711.scope gives "gnome-org.example.Maps", then
    // "org.example.Maps".
    out << unescape(rest);
    // The split is made on the still escaped text; after unescaping, a dash belonging to the id
    // would look like the separator.
    if (const auto dash = rest.indexOf(QLatin1Char('-')); dash > 0 && dash + 1 < rest.size())
        out << unescape(rest.mid(dash + 1));
    return out;
}

std::optional<AppEntry> DesktopAppIdentity::resolve(const QString& executablePath,
                                                    const std::optional<QString>& scope) {
    QStringList appDirs;
    for (const QString& d : dataDirs())
        appDirs << d + QStringLiteral("/applications");
    // Held from the signature check to the return, since a rebuild clears the tables that the
    // lookups read.
    std::lock_guard lock(mutex_);
    const QString sig = signature(appDirs);
    if (!built_ || sig != signature_) {
        rebuild(appDirs);
        signature_ = sig;
        built_ = true;
    }
    // The unit is tried first because it can name the application even when the executable is a
    // shared interpreter.
    if (scope) {
        for (const QString& id : desktopIdCandidates(*scope)) {
            if (const auto it = byId_.constFind(id + QStringLiteral(".desktop")); it != byId_.constEnd())
                return AppEntry{it->name, it->url};
        }
    }
    if (!executablePath.isEmpty()) {
        const auto it = byExecutable_.constFind(executablePath);
        // An empty id marks a program that several entries start and none could claim, so it
        // resolves to nothing.
        if (it != byExecutable_.constEnd() && !it->isEmpty()) {
            const Entry& e = byId_[*it];
            return AppEntry{e.name, e.url};
        }
    }
    return std::nullopt;
}

} // namespace linux_
} // namespace kestrova::platform
