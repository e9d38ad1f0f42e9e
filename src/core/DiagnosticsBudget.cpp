/*
 * Chooses names only and deletes nothing. With sizes 40, 30 and 50 from oldest to newest and a
 * budget of 80, the total of 120 falls to 80 after the first, and picking stops.
 */
#include "core/DiagnosticsBudget.h"

#include <algorithm>

namespace kestrova::core {

QStringList DiagnosticsBudget::filesToDelete(const QList<Entry>& entries, std::int64_t budget, const QSet<QString>& protectedNames) {
    std::int64_t total = 0;
    for (const auto& entry : entries) total += entry.bytes;
    QList<Entry> ordered = entries;
    std::stable_sort(ordered.begin(), ordered.end(), [](const Entry& a, const Entry& b) { return a.date < b.date; });
    QStringList picked;
    for (const auto& entry : ordered) {
        if (total <= budget) break;
        // Protected files alone may exceed the budget; then all others are picked.
        if (protectedNames.contains(entry.name)) continue;
        picked.append(entry.name);
        total -= entry.bytes;
    }
    return picked;
}

} // namespace kestrova::core
