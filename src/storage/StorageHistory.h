#pragma once

#include "storage/StorageSnapshot.h"

#include <QByteArray>
#include <QList>
#include <optional>

namespace kestrova::storage {

// storage-history.json: one compact JSON array of snapshots, oldest first, dates as whole-second UTC text.
QByteArray encodeStorageHistory(const QList<StorageSnapshot>& snapshots);

// Every key is required and every size a non-negative integer; anything else makes the whole file
// unreadable (absent), never a partly read history.
std::optional<QList<StorageSnapshot>> decodeStorageHistory(const QByteArray& data);

} // namespace kestrova::storage
