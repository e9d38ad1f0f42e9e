#pragma once

#include "core/CacheItem.h"

#include <QList>
#include <QStringList>

namespace kestrova::onboarding {

// The guided first clean's offer: the cache items that rebuild themselves, by path.
struct GuidedPass {
    QStringList offered; // paths, in the cache list's order
    quint64 bytes = 0;
    qint64 heldBack = 0; // items not offered

    friend bool operator==(const GuidedPass&, const GuidedPass&) = default;

    static GuidedPass from(const QList<core::CacheItem>& items);
    // The items of `items` the pass still covers: same path and still graded `rebuilds`.
    QList<core::CacheItem> offeredItems(const QList<core::CacheItem>& items) const;
};

} // namespace kestrova::onboarding
