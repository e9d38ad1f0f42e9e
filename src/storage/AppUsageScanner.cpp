/*
 * Joins the measured apps to the installed-app records by path, asks the usage source about each
 * match and keeps those with an old enough date or none because they never ran. The path checks
 * come first, so the source is asked only about apps that could still be listed.
 */
#include "storage/AppUsageScanner.h"

#include "platform/AppUsageSource.h"
#include "platform/InstalledApps.h"
#include "platform/Port.h"

#include <QHash>
#include <algorithm>

namespace kestrova::storage::AppUsageScanner {

QList<UnusedApp> unusedApps(const QList<core::AppDiskUsage>& apps, const QSet<QString>& excluding, qint64 days,
                            const QDateTime& now) {
    // Whole 86400-second days, not calendar days: 90 days puts the cutoff 7,776,000 seconds before
    // `now`. A use exactly at the cutoff still counts as unused.
    const QDateTime cutoff = now.addSecs(days * -86400);
    // Keyed by entry path, which must equal the app's bundle path exactly; for a repeated path the
    // later record wins.
    QHash<QString, platform::InstalledApp> records;
    for (platform::InstalledApp& r : platform::port<platform::InstalledApps>().list()) records.insert(r.entryPath, std::move(r));
    platform::AppUsageSource& source = platform::port<platform::AppUsageSource>();

    QList<UnusedApp> result;
    for (const core::AppDiskUsage& app : apps) {
        const QString path = app.bundleURL.path();
        if (path.startsWith(QLatin1String("/System"))) continue;
        if (excluding.contains(path)) continue;
        const auto record = records.constFind(path);
        // An app no record describes has no known use either.
        if (record == records.constEnd()) continue;
        const platform::AppLastUse use = source.lastUsed(*record);
        if (use.kind == platform::AppLastUse::Kind::unknown) continue;
        if (use.kind == platform::AppLastUse::Kind::date && use.date > cutoff) continue;
        UnusedApp unused{app.name, app.bundleURL, app.sizeBytes, std::nullopt};
        if (use.kind == platform::AppLastUse::Kind::date) unused.lastUsed = use.date;
        result << unused;
    }
    std::stable_sort(result.begin(), result.end(),
                     [](const UnusedApp& a, const UnusedApp& b) { return a.sizeBytes > b.sizeBytes; });
    return result;
}

} // namespace kestrova::storage::AppUsageScanner
