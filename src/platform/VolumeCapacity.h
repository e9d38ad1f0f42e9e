#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

namespace kestrova::platform {

// Capacities of the filesystem that holds a path, in bytes. `importantAvailable` includes space the
// system would free on demand; where the filesystem has no such notion it equals `available`.
struct VolumeCapacityReading {
    std::optional<std::int64_t> total, available, importantAvailable;
    // Blocks in use (size − free), where the filesystem counts them; its reserve for root is neither.
    std::optional<std::int64_t> used;
};

class VolumeCapacity {
public:
    virtual ~VolumeCapacity() = default;
    // Absent when the filesystem cannot be asked at all.
    virtual std::optional<VolumeCapacityReading> capacityOf(const QString& path) const = 0;

    static std::shared_ptr<VolumeCapacity> makeDefault();
};

// Local snapshots of the system volume that the user can see. Never fails: 0 when none can be read.
class LocalSnapshots {
public:
    virtual ~LocalSnapshots() = default;
    virtual std::int64_t count() const = 0;

    static std::shared_ptr<LocalSnapshots> makeDefault();
};

} // namespace kestrova::platform
