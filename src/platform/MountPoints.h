#pragma once

#include <QStringList>
#include <memory>

namespace kestrova::platform {

// Where filesystems are mounted in this process's view, so the trash guards can refuse an item that is a
// mount point or holds one (emptying the trash would then delete through the mount).
class MountPoints {
public:
    virtual ~MountPoints() = default;
    // The mount points as absolute paths; empty when the table cannot be read.
    virtual QStringList mountPoints() const = 0;

    static std::shared_ptr<MountPoints> makeDefault();
};

} // namespace kestrova::platform
