/*
 * Maps each category to its fixed lower-case name; the return after the switch covers a value
 * outside the four enumerators and gives "storage".
 */
#include "core/AdviceCategory.h"

namespace kestrova::core {

QString adviceCategoryName(AdviceCategory category) {
    switch (category) {
    case AdviceCategory::storage: return QStringLiteral("storage");
    case AdviceCategory::apps: return QStringLiteral("apps");
    case AdviceCategory::memory: return QStringLiteral("memory");
    case AdviceCategory::longevity: return QStringLiteral("longevity");
    }
    return QStringLiteral("storage");
}

} // namespace kestrova::core
