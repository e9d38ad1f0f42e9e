/*
 * Derives token totals and a month's spend from a fetched snapshot: the token sums run over the
 * models and stop at the 64-bit limits, while the spend comes from the daily buckets.
 */
#include "aiusage/ProviderUsageSnapshot.h"

#include "aiusage/ModelPricing.h"
#include "aiusage/Saturating.h"

namespace kestrova::aiusage {
namespace {

std::int64_t tokensOf(const ProviderModelUsage& m) {
    return saturatingAdd(saturatingAdd(m.inputTokens, m.outputTokens),
                         saturatingAdd(m.cacheReadTokens, m.cacheWriteTokens));
}

} // namespace

std::int64_t ProviderUsageSnapshot::totalTokens() const {
    std::int64_t sum = 0;
    for (const auto& m : byModel)
        sum = saturatingAdd(sum, tokensOf(m));
    return sum;
}

std::int64_t ProviderUsageSnapshot::unpricedTokens() const {
    std::int64_t sum = 0;
    for (const auto& m : byModel)
        if (!ModelPricing::lookup(m.model)) sum = saturatingAdd(sum, tokensOf(m));
    return sum;
}

double ProviderUsageSnapshot::monthCost(const QDateTime& now, const QTimeZone& zone) const {
    const QDate local = now.toTimeZone(zone).date();
    const QDateTime monthStart = QDate(local.year(), local.month(), 1).startOfDay(zone);
    // Without a valid month start no bucket can be placed, so the cost of the whole window is
    // returned.
    if (!monthStart.isValid()) {
        double sum = 0;
        for (const auto& m : byModel)
            sum += m.cost;
        return sum;
    }
    double sum = 0;
    for (const auto& bucket : daily)
        if (bucket.start < now && bucket.start.addSecs(86400) > monthStart) sum += bucket.cost;
    return sum;
}

} // namespace kestrova::aiusage
