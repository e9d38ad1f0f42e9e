/*
 * Turns categories into their stored names and back, and picks their symbols. Names come from Qt's
 * metadata for the enum, so renaming a case changes what is stored.
 */
#include "storage/StorageCategory.h"

#include <QMetaEnum>

namespace kestrova::storage {

QString storageCategoryName(StorageCategory c) {
    return QString::fromLatin1(QMetaEnum::fromType<StorageCategory>().valueToKey(static_cast<int>(c)));
}

std::optional<StorageCategory> storageCategoryFromName(const QString& name) {
    // Searches by the same names that are written, case-sensitively: “Trash” finds nothing. A case
    // left out of allStorageCategories could be written but not read back.
    for (StorageCategory c : allStorageCategories)
        if (storageCategoryName(c) == name) return c;
    return std::nullopt;
}

QString storageCategorySymbol(StorageCategory c) {
    switch (c) {
    case StorageCategory::applications: return QStringLiteral("app.badge");
    case StorageCategory::developer: return QStringLiteral("hammer");
    case StorageCategory::packages: return QStringLiteral("shippingbox");
    case StorageCategory::media: return QStringLiteral("photo.on.rectangle");
    case StorageCategory::userData: return QStringLiteral("folder");
    case StorageCategory::systemData: return QStringLiteral("gearshape");
    case StorageCategory::containers: return QStringLiteral("cube.box");
    case StorageCategory::trash: return QStringLiteral("trash");
    }
    return QStringLiteral("folder");
}

} // namespace kestrova::storage
