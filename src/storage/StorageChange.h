#pragma once

#include "storage/StorageLocation.h"

#include <QDateTime>
#include <QList>
#include <cstdint>

namespace kestrova::storage {

// One location's size in two snapshots; in the latest sizes, before and after are both the size now.
struct StorageChange {
    StorageLocation location;
    std::uint64_t before = 0;
    std::uint64_t after = 0;
    std::int64_t deltaBytes = 0;

    const QString& path() const { return location.path; }
    friend bool operator==(const StorageChange&, const StorageChange&) = default;
};

// The newest snapshot against an older one.
struct StorageComparison {
    QDateTime from, to;
    std::int64_t freeSpaceDelta = 0;
    QList<StorageChange> changes;    // |delta| ≥ 100 MiB, largest first
    std::int64_t explainedDelta = 0; // over top-level locations present in both, whatever their size

    friend bool operator==(const StorageComparison&, const StorageComparison&) = default;
};

} // namespace kestrova::storage
