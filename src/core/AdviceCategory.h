#pragma once

#include <QString>

namespace kestrova::core {

// Which group of the advisor's list an advice belongs to.
enum class AdviceCategory { storage, apps, memory, longevity };

// The case name: "storage", "apps", "memory", "longevity".
QString adviceCategoryName(AdviceCategory category);

} // namespace kestrova::core
