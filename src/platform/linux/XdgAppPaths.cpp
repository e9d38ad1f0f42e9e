/*
 * Works out where the program keeps its data, cache and configuration, and where it is installed.
 * Folder lookups go through base(), which prefers an absolute path from the environment and
 * otherwise appends a default to homeDir(), itself backed by the password database. With no home
 * to be found, the optional results are empty and callers must handle that. The install prefix
 * takes another route, from the running process's /proc link to a check of the folder layout
 * around the executable.
 */
#include "platform/linux/XdgAppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace kestrova::platform {

std::shared_ptr<AppPaths> AppPaths::makeDefault() {
    return std::make_shared<linux_::XdgAppPaths>();
}

namespace linux_ {
QString passwdHome() {
    // sysconf gives -1 when the system names no limit, hence the fixed size as a fallback.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry is no error: the call returns 0 and leaves `found` null, so both are
    // tested. `pw_dir` points into `buffer` and has to be decoded before this function returns.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir)
        return {};
    return QFile::decodeName(found->pw_dir);
}

XdgAppPaths::XdgAppPaths(Environment environment, QString procRoot)
    : environment_(environment ? std::move(environment)
                               : Environment([](const char* name) { return qgetenv(name); })),
      procRoot_(std::move(procRoot)) {}

QString XdgAppPaths::homeDir() const {
    const QString home = QFile::decodeName(environment_("HOME"));
    if (!home.isEmpty() && QDir::isAbsolutePath(home)) return QDir::cleanPath(home);
    const QString fromPasswd = passwdHome();
    return fromPasswd.isEmpty() ? QString() : QDir::cleanPath(fromPasswd);
}

std::optional<QString> XdgAppPaths::base(const char* variable, const char* fallbackBelowHome) const {
    // Relative values are invalid by the base-directory rules and are ignored.
    const QString value = QFile::decodeName(environment_(variable));
    if (!value.isEmpty() && QDir::isAbsolutePath(value)) return QDir::cleanPath(value);
    const QString home = homeDir();
    if (home.isEmpty()) return std::nullopt;
    // With HOME=/home/ann and XDG_CACHE_HOME unset, ".cache" gives /home/ann/.cache.
    return QDir::cleanPath(home + QLatin1Char('/') + QLatin1String(fallbackBelowHome));
}

std::optional<QString> XdgAppPaths::applicationSupportDir() const {
    const auto data = base("XDG_DATA_HOME", ".local/share");
    if (!data) return std::nullopt;
    return *data + QStringLiteral("/Kestrova");
}

std::optional<QString> XdgAppPaths::cachesDir() const {
    const auto cache = base("XDG_CACHE_HOME", ".cache");
    if (!cache) return std::nullopt;
    return *cache + QStringLiteral("/com.vond.Kestrova");
}

std::optional<QString> XdgAppPaths::configHome() const {
    return base("XDG_CONFIG_HOME", ".config");
}

QString XdgAppPaths::executablePath() const {
    QString target = QFile::symLinkTarget(QDir(procRoot_).filePath(QStringLiteral("proc/self/exe")));
    // An executable replaced by an upgrade while running still names its old path.
    static const QLatin1String deleted(" (deleted)");
    if (target.endsWith(deleted)) target.chop(deleted.size());
    return target;
}

std::optional<QString> XdgAppPaths::installedPrefix() const {
    return installedPrefixOf(executablePath());
}

std::optional<QString> XdgAppPaths::installedPrefixOf(const QString& executable) {
    if (executable.isEmpty()) return std::nullopt;
    const QFileInfo file(executable);
    QDir bin = file.absoluteDir();
    // cdUp() comes last because it moves `bin` itself to the parent: for /usr/bin/kestrova the
    // folder must first be seen as "bin", then becomes /usr, the prefix.
    if (file.fileName() != QLatin1String("kestrova") || bin.dirName() != QLatin1String("bin") || !bin.cdUp())
        return std::nullopt;
    const QString prefix = bin.absolutePath();
    // A build folder may also hold bin/kestrova; the desktop entry below the same prefix is what
    // marks an installation.
    if (!QFileInfo(prefix + QStringLiteral("/share/applications/com.vond.Kestrova.desktop")).isFile())
        return std::nullopt;
    return prefix;
}

} // namespace linux_
} // namespace kestrova::platform
