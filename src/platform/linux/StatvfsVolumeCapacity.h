#pragma once

#include "platform/VolumeCapacity.h"

namespace kestrova::platform::linux_ {

// statvfs(3): total = blocks × fragment size, available = blocks free to unprivileged users × fragment
// size. Linux keeps no purgeable space, so the space for important use is the available space.
class StatvfsVolumeCapacity final : public VolumeCapacity {
public:
    std::optional<VolumeCapacityReading> capacityOf(const QString& path) const override;
};

// Snapper's layout, <root>/.snapshots/<number>/snapshot: the only local snapshots an ordinary user can
// list without privileges, and only where the folder is readable.
class SnapperLocalSnapshots final : public LocalSnapshots {
public:
    explicit SnapperLocalSnapshots(QString root = QStringLiteral("/")) : root_(std::move(root)) {}
    std::int64_t count() const override;

private:
    QString root_;
};

} // namespace kestrova::platform::linux_
