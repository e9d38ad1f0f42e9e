/*
 * Stands in for the user folders, volume capacity and local snapshot count with plain public
 * fields that a test sets and the overrides return unchanged.
 */
#pragma once

#include "platform/UserFolders.h"
#include "platform/VolumeCapacity.h"

namespace kestrova::platform::fake {

class FakeUserFolders final : public UserFolders {
public:
    UserFolderSet set;
    UserFolderSet folders() const override { return set; }
};

class FakeVolumeCapacity final : public VolumeCapacity {
public:
    std::optional<VolumeCapacityReading> reading;
    // Mutable because the const query records its latest path here.
    mutable QString askedFor;
    std::optional<VolumeCapacityReading> capacityOf(const QString& path) const override {
        askedFor = path;
        return reading;
    }
};

class FakeLocalSnapshots final : public LocalSnapshots {
public:
    std::int64_t snapshots = 0;
    std::int64_t count() const override { return snapshots; }
};

} // namespace kestrova::platform::fake
