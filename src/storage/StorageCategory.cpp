#include "storage/StorageCategory.h"

#include <QMetaEnum>

namespace kestrova::storage {

QString storageCategoryName(StorageCategory c) {
    return QString::fromLatin1(QMetaEnum::fromType<StorageCategory>().valueToKey(static_cast<int>(c)));
}

std::optional<StorageCategory> storageCategoryFromName(const QString& name) {
    for (StorageCategory c : allStorageCategories)
        if (storageCategoryName(c) == name) return c;
    return std::nullopt;
}

} // namespace kestrova::storage
