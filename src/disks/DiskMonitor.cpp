/*
 * Turns the installed applications into rows of disk usage on a background thread, then publishes
 * them in a completion callback. A timer tick or a direct call enters refresh, which hands scan to
 * core::runOffMain and stores what comes back. The loading flag spans that whole round trip and
 * admits one scan at a time; calls made meanwhile are dropped, not queued.
 */
#include "disks/DiskMonitor.h"

#include "core/DiskUsage.h"
#include "core/LifecycleLog.h"
#include "core/RunOffMain.h"
#include "platform/InstalledApps.h"
#include "platform/Port.h"

#include <algorithm>

namespace kestrova::disks {
using core::lifecycle;

DiskMonitor::DiskMonitor(QObject* parent) : QObject(parent) {
    connect(&timer_, &QTimer::timeout, this, [this] { refresh(); });
    qCDebug(lifecycle).noquote() << "DiskMonitor constructed";
}

void DiskMonitor::start(double seconds) {
    timer_.stop();
    // Starts a scan by hand, since the timer first fires only after a full interval.
    refresh();
    timer_.start(static_cast<int>(seconds * 1000.0));
    qCDebug(lifecycle).noquote() << "DiskMonitor start" << seconds;
}

void DiskMonitor::stop() {
    timer_.stop();
    qCDebug(lifecycle).noquote() << "DiskMonitor stop";
}

QVariantList DiskMonitor::appDisksVariant() const {
    QVariantList list;
    list.reserve(appDisks_.size());
    for (const auto& app : appDisks_) list.append(QVariant::fromValue(app));
    return list;
}

QList<core::AppDiskUsage> DiskMonitor::scan(const std::vector<platform::InstalledApp>& apps, const Measure& measure) {
    QStringList paths;
    for (const auto& app : apps)
        if (!app.knownBytes && !app.measurePath.isEmpty()) paths << app.measurePath;
    // Apps sharing a path are measured once, and the lookup below gives each of them that figure.
    paths.removeDuplicates();
    // All folders and files in one measurement, which batches them, rather than one du per app.
    const QHash<QString, std::uint64_t> sizes = paths.isEmpty() ? QHash<QString, std::uint64_t>{} : measure(paths);
    QList<core::AppDiskUsage> rows;
    rows.reserve(static_cast<qsizetype>(apps.size()));
    for (const auto& app : apps) {
        core::AppDiskUsage row;
        row.name = app.name;
        row.bundleURL = QUrl::fromLocalFile(app.entryPath);
        // The optional is tested, not its value, so a known size of 0 is kept. A path missing from
        // the measurement also counts as 0.
        row.sizeBytes = app.knownBytes ? *app.knownBytes : sizes.value(app.measurePath, 0);
        rows.append(row);
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const core::AppDiskUsage& a, const core::AppDiskUsage& b) { return a.sizeBytes > b.sizeBytes; });
    return rows;
}

void DiskMonitor::refresh(std::function<void()> done) {
    if (isLoading_) {
        // The caller still gets its callback, but appDisks_ then holds the earlier list.
        if (done) done();
        return;
    }
    isLoading_ = true;
    emit isLoadingChanged();
    // Copied here so the worker does not read the member while it runs.
    Measure m = measure ? measure : Measure([](const QStringList& paths) { return core::measureDiskUsage(paths).result(); });
    auto source = platform::portShared<platform::InstalledApps>();
    core::runOffMain(
        this, [source, m] { return scan(source->list(), m); },
        [this, done](QList<core::AppDiskUsage> disks) {
            appDisks_ = std::move(disks);
            const bool hadError = lastError_.has_value();
            lastError_.reset();
            emit appDisksChanged();
            if (hadError) emit lastErrorChanged();
            // Cleared after the list is announced, so a refresh called directly from an
            // appDisksChanged handler is dropped, while one called from done starts a new scan.
            isLoading_ = false;
            emit isLoadingChanged();
            if (done) done();
        });
}

} // namespace kestrova::disks
