#include "storage/StorageMeasurement.h"

#include "core/DiskUsage.h"
#include "core/WorkPool.h"
#include "platform/Clock.h"
#include "platform/Port.h"
#include "platform/UserFolders.h"
#include "platform/VolumeCapacity.h"

#include <QFileInfo>
#include <QPointer>
#include <QPromise>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

#include <algorithm>

namespace kestrova::storage {

namespace {

struct Measuring {
    QStringList paths;
    QPointer<QObject> context;
    MeasurementProgress progress;
    QPromise<StorageSnapshot> promise;
    StorageSnapshot snapshot;
    std::int64_t next = 0;
};

// Posted, never waited for: a worker that waits on the main thread holds up a quit, whose main thread
// waits for the workers. Queued calls keep their order, so the last report still comes last.
void report(const Measuring& m, std::int64_t done, std::int64_t total) {
    if (!m.progress || !m.context || m.promise.isCanceled()) return;
    QMetaObject::invokeMethod(
        m.context.data(), [progress = m.progress, done, total] { progress(done, total); }, Qt::QueuedConnection);
}

// One group after another, each started from the end of the one before, so no thread sits waiting on
// du; a cancelled measurement starts no further group.
void measureFrom(const std::shared_ptr<Measuring>& m) {
    const std::int64_t total = m->paths.size();
    while (m->next < total) {
        if (m->promise.isCanceled()) {
            m->promise.finish();
            return;
        }
        const std::int64_t start = m->next;
        const std::int64_t done = std::min<std::int64_t>(start + 3, total);
        m->next = done;
        QStringList present;
        // A dangling symbolic link is no folder to measure.
        for (std::int64_t i = start; i < done; ++i)
            if (QFileInfo::exists(m->paths[i])) present << m->paths[i];
        if (!present.isEmpty()) {
            // A mount inside a folder (a network share, a FUSE home) is not the folder's own space.
            core::measureDiskUsage(present, core::DiskUsageScope::oneFileSystem)
                .then([m, done, total](const core::DiskUsageTable& table) {
                    for (auto it = table.cbegin(); it != table.cend(); ++it)
                        m->snapshot.sizes.insert(it.key(), it.value());
                    report(*m, done, total);
                    measureFrom(m);
                });
            return;
        }
        report(*m, done, total);
    }
    if (m->promise.isCanceled()) {
        m->promise.finish();
        return;
    }
    m->snapshot.takenAt = platform::port<platform::Clock>().now();
    m->snapshot.volume = dataVolumeSpace();
    m->promise.addResult(std::move(m->snapshot));
    m->promise.finish();
}

} // namespace

QFuture<StorageSnapshot> measureLocations(const QList<StorageLocation>& locations, QObject* context,
                                          MeasurementProgress progress) {
    auto m = std::make_shared<Measuring>();
    for (const StorageLocation& l : locations)
        m->paths << l.path;
    m->context = context;
    m->progress = std::move(progress);
    QFuture<StorageSnapshot> future = m->promise.future();
    m->promise.start();
    core::workPool()->start([m] { measureFrom(m); });
    return future;
}

VolumeSpace dataVolumeSpace() {
    const QString home = platform::port<platform::UserFolders>().folders().home;
    const auto reading = platform::port<platform::VolumeCapacity>().capacityOf(home);
    if (!reading) return {};
    auto bytes = [](const std::optional<std::int64_t>& v) -> std::uint64_t {
        return v && *v >= 1 ? static_cast<std::uint64_t>(*v) : 0;
    };
    VolumeSpace space{bytes(reading->total), bytes(reading->available), bytes(reading->importantAvailable), 0, {}};
    if (reading->used && *reading->used >= 0) space.usedBytes = static_cast<std::uint64_t>(*reading->used);
    return space;
}

QFuture<std::int64_t> countLocalSnapshots() {
    auto snapshots = platform::portShared<platform::LocalSnapshots>();
    return QtConcurrent::run(core::workPool(), [snapshots] { return std::max<std::int64_t>(snapshots->count(), 0); });
}

std::int64_t countTimeMachineListingLines(const QString& listing) {
    std::int64_t n = 0;
    for (QStringView line : QStringView(listing).split(QLatin1Char('\n')))
        if (line.contains(QLatin1String("com.apple.TimeMachine"))) ++n;
    return n;
}

} // namespace kestrova::storage
