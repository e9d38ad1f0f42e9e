/*
 * Resolves a pid to a display name and application by way of its executable path and app scope.
 * identityOf does the work for both public lookups: it reads the path and scope, checks the start
 * time if one was given, then consults the cache and asks the platform's AppIdentity port on a
 * miss. The cache is shared by all threads, and each access here holds cacheLock.
 */
#include "core/ProcessAppIdentity.h"

#include "platform/AppIdentity.h"
#include "platform/Port.h"
#include "platform/ProcessTable.h"

#include <QHash>
#include <mutex>

namespace kestrova::core {
namespace {

constexpr qsizetype kCacheLimit = 4096;

std::mutex& cacheLock() {
    static std::mutex m;
    return m;
}

QHash<QString, AppIdentityValue>& appIdentityCache() {
    static QHash<QString, AppIdentityValue> cache;
    return cache;
}

QString trimPlus(const QString& s) {
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && s[b] == QLatin1Char('+'))
        ++b;
    while (e > b && s[e - 1] == QLatin1Char('+'))
        --e;
    return s.mid(b, e - b);
}

} // namespace

AppIdentityValue bundleDisplayName(const QString& path, const std::optional<QString>& scope) {
    if (const auto entry = platform::port<platform::AppIdentity>().resolve(path, scope))
        return {entry->name, entry->entryUrl};
    // Without an entry, "/usr/bin/foo" is shown as "foo".
    return {path.section(QLatin1Char('/'), -1), std::nullopt};
}

namespace {

AppIdentityValue identityOf(qint32 pid, std::optional<quint64> startTime, const QString& fallbackName) {
    auto& table = platform::port<platform::ProcessTable>();
    const auto raw = table.executablePath(pid);
    // The bytes end at the first NUL, if there is one; an unreadable path stays empty and takes
    // the fallback below.
    const QString path =
        raw ? QString::fromUtf8(raw->left(raw->indexOf('\0') < 0 ? raw->size() : raw->indexOf('\0')))
            : QString();
    if (path.isEmpty()) return {trimPlus(fallbackName), std::nullopt};

    const auto scope = table.appScope(pid);
    // Read after the path and scope: the same start time then means they were the listed process's, not
    // those of a newer process under its reused pid.
    if (startTime) {
        const auto task = table.taskInfo(pid);
        if (!task || task->startTime != *startTime) return {trimPlus(fallbackName), std::nullopt};
    }
    // The lookup depends on the scope as well as the path, so one executable is cached separately
    // for each scope.
    const QString key = scope ? path + QLatin1Char('\n') + *scope : path;
    {
        std::lock_guard lock(cacheLock());
        if (const auto it = appIdentityCache().constFind(key); it != appIdentityCache().constEnd())
            return *it;
    }
    // Looked up outside the lock: two threads missing on one path both compute the same value.
    AppIdentityValue value = bundleDisplayName(path, scope);
    std::lock_guard lock(cacheLock());
    auto& cache = appIdentityCache();
    // The test comes before the insert, so the cache can hold 4097 entries; the next miss then
    // drops them all and starts again with one.
    if (cache.size() > kCacheLimit) cache.clear();
    cache.insert(key, value);
    return value;
}

} // namespace

AppIdentityValue processAppIdentity(qint32 pid, const QString& fallbackName) {
    return identityOf(pid, std::nullopt, fallbackName);
}

AppIdentityValue listedProcessAppIdentity(qint32 pid, quint64 startTime, const QString& fallbackName) {
    return identityOf(pid, startTime, fallbackName);
}

qsizetype appIdentityCacheSize() {
    std::lock_guard lock(cacheLock());
    return appIdentityCache().size();
}

void clearAppIdentityCache() {
    std::lock_guard lock(cacheLock());
    appIdentityCache().clear();
}

} // namespace kestrova::core
