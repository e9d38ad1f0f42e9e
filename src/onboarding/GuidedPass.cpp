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
    for (const core::CacheItem& item : items)
        if (paths.contains(item.url.path()) && rebuilds(item)) out.append(item);
    return out;
}

} // namespace kestrova::onboarding
