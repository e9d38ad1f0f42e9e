#pragma once

#include "core/AppDiskUsage.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>
#include <optional>

namespace kestrova::storage::AppUsageScanner {

// One installed application not opened within the period.
struct UnusedApp {
    QString name;
    QUrl bundleURL;
    quint64 sizeBytes = 0;
    std::optional<QDateTime> lastUsed; // none when the desktop's records say it never ran
    bool operator==(const UnusedApp&) const = default;
};

// The apps last used `days` days before `now` or earlier, and those the records say never ran, largest
// first (equal sizes in input order). Paths in `excluding` (running apps) and under "/System" are left
// out, and so is every app whose last use nothing records: unknown is never unused. Blocks on file reads
// (the installed-app records and the usage source); run it away from the main thread.
QList<UnusedApp> unusedApps(const QList<core::AppDiskUsage>& apps, const QSet<QString>& excluding, qint64 days,
                            const QDateTime& now = QDateTime::currentDateTimeUtc());

} // namespace kestrova::storage::AppUsageScanner
