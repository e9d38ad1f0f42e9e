#pragma once

#include "storage/VolumeSpace.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <cstdint>

namespace kestrova::storage {

// One measurement of the catalogue. A folder that was missing or failed to measure has no entry.
struct StorageSnapshot {
    QDateTime takenAt;
    VolumeSpace volume;
    QMap<QString, std::uint64_t> sizes;

    friend bool operator==(const StorageSnapshot&, const StorageSnapshot&) = default;
};

} // namespace kestrova::storage
