#pragma once

#include <cstdint>

namespace kestrova::storage {

// Capacities of the volume that holds the home folder, in bytes.
struct VolumeSpace {
    std::uint64_t totalBytes = 0;
    std::uint64_t availableBytes = 0;
    std::uint64_t importantAvailableBytes = 0;
    std::int64_t localSnapshotCount = 0;

    friend bool operator==(const VolumeSpace&, const VolumeSpace&) = default;
};

} // namespace kestrova::storage
