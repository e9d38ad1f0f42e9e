#pragma once

#include "core/ReclaimRank.h"
#include "storage/ReclaimMethod.h"
#include "storage/StorageCategory.h"

#include <QString>

namespace kestrova::storage {

// One watched folder; its path is also its key in every snapshot.
struct StorageLocation {
    QString path;
    QString label;
    StorageCategory category = StorageCategory::applications;
    core::ReclaimRank rank = core::ReclaimRank::rebuilds;
    QString reason;
    ReclaimMethod method;

    friend bool operator==(const StorageLocation&, const StorageLocation&) = default;
};

} // namespace kestrova::storage
