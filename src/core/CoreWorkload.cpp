/*
 * Ranks a copy of the matching processes, so the workload's own list keeps its order.
 */
#include "core/CoreWorkload.h"

#include <algorithm>

namespace kestrova::core {

QList<CoreWorkProcess> CoreWorkload::topProcesses(CoreWorkClass c, int limit, double minimum) const {
    if (limit <= 0) return {};
    QList<CoreWorkProcess> kept;
    for (const auto& p : processes) {
        // Strictly above: with a minimum of 0, processes without demand in this class drop out.
        if (p.value(c) > minimum) kept.append(p);
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [c](const CoreWorkProcess& a, const CoreWorkProcess& b) { return a.value(c) > b.value(c); });
    if (kept.size() > limit) kept.resize(limit);
    return kept;
}

} // namespace kestrova::core
