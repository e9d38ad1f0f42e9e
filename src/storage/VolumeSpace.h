#pragma once

#include <cstdint>
#include <optional>

namespace kestrova::storage {

// Capacities of the volume that holds the home folder, in bytes.
struct VolumeSpace {
    std::uint64_t totalBytes = 0;
    std::uint64_t availableBytes = 0;
    std::uint64_t importantAvailableBytes = 0;
    std::int64_t localSnapshotCount = 0;
    // In use where the filesystem counts it (size − free): a reserve for root is then neither used nor free.
    std::optional<std::uint64_t> usedBytes;

    friend bool operator==(const VolumeSpace&, const VolumeSpace&) = default;
};

} // namespace kestrova::storage
