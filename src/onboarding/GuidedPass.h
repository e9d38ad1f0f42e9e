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
    // What a move freed: the bytes of the items handed to it that the list after its rescan no longer
    // holds, by path. Other caches that grew meanwhile (a busy temporary folder) do not take from it.
    static quint64 freedBytes(const QList<core::CacheItem>& handed, const QList<core::CacheItem>& after);
};

} // namespace kestrova::onboarding
