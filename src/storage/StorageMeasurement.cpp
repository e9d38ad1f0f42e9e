#include "storage/StorageMeasurement.h"

#include "core/DiskUsage.h"
#include "platform/Clock.h"
#include "platform/Port.h"
#include "platform/UserFolders.h"
#include "platform/VolumeCapacity.h"

#include <QFileInfo>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace kestrova::storage {

QFuture<StorageSnapshot> measureLocations(const QList<StorageLocation>& locations, QObject* context,
                                          MeasurementProgress progress) {
    QStringList paths;
    for (const StorageLocation& l : locations)
        paths << l.path;
    return QtConcurrent::run([paths, guard = QPointer<QObject>(context), progress = std::move(progress)] {
        StorageSnapshot snapshot;
        const std::int64_t total = paths.size();
        for (std::int64_t start = 0; start < total; start += 3) {
            const std::int64_t done = std::min<std::int64_t>(start + 3, total);
            QStringList present;
            // A dangling symbolic link is no folder to measure.
            for (std::int64_t i = start; i < done; ++i)
                if (QFileInfo::exists(paths[i])) present << paths[i];
            if (!present.isEmpty()) {
                // A mount inside a folder (a network share, a FUSE home) is not the folder's own space.
                QFuture<core::DiskUsageTable> measured =
                    core::measureDiskUsage(present, core::DiskUsageScope::oneFileSystem);
                measured.waitForFinished();
                const core::DiskUsageTable table = measured.result();
                for (auto it = table.cbegin(); it != table.cend(); ++it)
                    snapshot.sizes.insert(it.key(), it.value());
            }
            if (progress && guard)
                QMetaObject::invokeMethod(
                    guard.data(), [&progress, done, total] { progress(done, total); },
                    Qt::BlockingQueuedConnection);
        }
        snapshot.takenAt = platform::port<platform::Clock>().now();
        snapshot.volume = dataVolumeSpace();
        return snapshot;
    });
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
    return QtConcurrent::run([snapshots] { return std::max<std::int64_t>(snapshots->count(), 0); });
}

std::int64_t countTimeMachineListingLines(const QString& listing) {
    std::int64_t n = 0;
    for (QStringView line : QStringView(listing).split(QLatin1Char('\n')))
        if (line.contains(QLatin1String("com.apple.TimeMachine"))) ++n;
    return n;
}

} // namespace kestrova::storage
