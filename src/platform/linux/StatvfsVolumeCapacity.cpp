/*
 * Reads a filesystem's size through statvfs and counts Snapper snapshots on disk, and hands both
 * out as the defaults behind the two makeDefault() factories.
 */
#include "platform/linux/StatvfsVolumeCapacity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/statvfs.h>

namespace kestrova::platform {

std::shared_ptr<VolumeCapacity> VolumeCapacity::makeDefault() {
    return std::make_shared<linux_::StatvfsVolumeCapacity>();
}

std::shared_ptr<LocalSnapshots> LocalSnapshots::makeDefault() {
    return std::make_shared<linux_::SnapperLocalSnapshots>();
}

namespace linux_ {

std::optional<VolumeCapacityReading> StatvfsVolumeCapacity::capacityOf(const QString& path) const {
    struct statvfs s {};
    if (path.isEmpty() || ::statvfs(QFile::encodeName(path).constData(), &s) != 0) return std::nullopt;
    auto bytes = [&](unsigned long long blocks) -> std::optional<std::int64_t> {
        const unsigned long long total = blocks * static_cast<unsigned long long>(s.f_frsize);
        // The cast below would turn a larger product negative, so that one figure becomes absent
        // while the rest of the reading stands.
        if (total > static_cast<unsigned long long>(INT64_MAX)) return std::nullopt;
        return static_cast<std::int64_t>(total);
    };
    const auto available = bytes(s.f_bavail);
    // With 1000 blocks, 200 free and 150 available, used is 800; the other 50 are reserved and
    // count in neither figure.
    return VolumeCapacityReading{bytes(s.f_blocks), available, available,
                                 bytes(s.f_blocks > s.f_bfree ? s.f_blocks - s.f_bfree : 0)};
}

std::int64_t SnapperLocalSnapshots::count() const {
    const QDir snapshots(QDir(root_).filePath(QStringLiteral(".snapshots")));
    std::int64_t n = 0;
    // A missing or unreadable folder lists nothing, so the count is 0.
    for (const QString& name : snapshots.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numbered = false;
        name.toLongLong(&numbered);
        if (numbered && QFileInfo(snapshots.filePath(name + QStringLiteral("/snapshot"))).isDir()) ++n;
    }
    return n;
}

} // namespace linux_
} // namespace kestrova::platform
