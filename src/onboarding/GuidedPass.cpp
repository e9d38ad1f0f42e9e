/*
 * Picks the cache items graded as rebuilding themselves, adds up their sizes and later works out
 * from two lists what a move removed. The pass keeps paths, not items, so offeredItems() needs the
 * current list to turn an offer back into items.
 */
#include "onboarding/GuidedPass.h"

#include <QSet>

namespace kestrova::onboarding {

namespace {
bool rebuilds(const core::CacheItem& item) { return item.verdict.rank == core::ReclaimRank::rebuilds; }
} // namespace

GuidedPass GuidedPass::from(const QList<core::CacheItem>& items) {
    GuidedPass pass;
    for (const core::CacheItem& item : items) {
        if (!rebuilds(item)) continue;
        pass.offered.append(item.url.path());
        pass.bytes += item.sizeBytes;
    }
    pass.heldBack = items.size() - pass.offered.size();
    return pass;
}

QList<core::CacheItem> GuidedPass::offeredItems(const QList<core::CacheItem>& items) const {
    const QSet<QString> paths(offered.begin(), offered.end());
    QList<core::CacheItem> out;
    // The grade is tested again because it may have changed since the offer was built.
    for (const core::CacheItem& item : items)
        if (paths.contains(item.url.path()) && rebuilds(item)) out.append(item);
    return out;
}

quint64 GuidedPass::freedBytes(const QList<core::CacheItem>& handed, const QList<core::CacheItem>& after) {
    QSet<QString> left;
    for (const core::CacheItem& item : after) left.insert(item.url.path());
    quint64 freed = 0;
    // Handed items of 300 and 200 bytes with only the second still listed give 300.
    for (const core::CacheItem& item : handed)
        if (!left.contains(item.url.path())) freed += item.sizeBytes;
    return freed;
}

} // namespace kestrova::onboarding
