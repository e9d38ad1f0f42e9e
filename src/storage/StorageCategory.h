#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <optional>

namespace kestrova::storage {

struct StorageCategoryMeta {
    Q_GADGET
public:
    // Where the space of a location goes; stored as the case name.
    enum class StorageCategory {
        applications,
        developer,
        packages,
        media,
        userData,
        systemData,
        containers,
        trash
    };
    Q_ENUM(StorageCategory)
};
using StorageCategory = StorageCategoryMeta::StorageCategory;

inline constexpr std::array<StorageCategory, 8> allStorageCategories{
    StorageCategory::applications, StorageCategory::developer, StorageCategory::packages,
    StorageCategory::media,        StorageCategory::userData,  StorageCategory::systemData,
    StorageCategory::containers,   StorageCategory::trash};

QString storageCategoryName(StorageCategory c);
std::optional<StorageCategory> storageCategoryFromName(const QString& name);
// The symbol a location's row shows for its category.
QString storageCategorySymbol(StorageCategory c);

} // namespace kestrova::storage
