/*
 * Takes one card from looking through an offer to its closing text. The cache manager's signals
 * rebuild pass_, and the state and texts are derived from pass_ and freed_ on each read, so
 * changed() is all a view needs. move() hands over the covered items and fills freed_ at the end;
 * freed_ is never cleared, so a flow makes one move and then stays done.
 */
#include "onboarding/GuidedPassFlow.h"

#include "cleanup/CacheManager.h"
#include "core/Formatters.h"
#include "core/Plural.h"
#include "core/WhenFinished.h"

namespace kestrova::onboarding {

GuidedPassFlow::GuidedPassFlow(QObject* parent) : QObject(parent) {}

void GuidedPassFlow::setCache(cleanup::CacheManager* cache) {
    if (cache == cache_ || cache_) return; // the card works with one cache manager for its life
    cache_ = cache;
    if (!cache_) return;
    connect(cache_, &cleanup::CacheManager::itemsChanged, this, &GuidedPassFlow::itemsChanged);
    connect(cache_, &cleanup::CacheManager::isScanningChanged, this, &GuidedPassFlow::changed);
    // An empty list during a running scan is not unknown; that scan needs no second one beside it.
    const bool unknown = cache_->items().isEmpty() && !cache_->isScanning();
    itemsChanged();
    // A quiet scan: no outcome, no completion callback; its items arrive through itemsChanged.
    if (unknown) cache_->scan(false);
    emit changed();
}

void GuidedPassFlow::itemsChanged() {
    // Keyed by the number of items: a list that keeps its length keeps the offer.
    const qsizetype count = cache_->items().size();
    // knownCount_ starts at -1, so the first call builds a pass even from an empty list. Without
    // that, a scan that finds nothing would leave the card at "looking".
    if (count == knownCount_) return;
    knownCount_ = count;
    pass_ = GuidedPass::from(cache_->items());
    emit changed();
}

QString GuidedPassFlow::state() const {
    // Tested first, so a later scan cannot take a finished card back to "looking".
    if (freed_) return QStringLiteral("done");
    // A running scan hides the offer but keeps pass_, which shows again when the scan ends.
    if (!pass_ || !cache_ || cache_->isScanning()) return QStringLiteral("looking");
    if (!pass_->offered.isEmpty()) return QStringLiteral("offer");
    return QStringLiteral("nothing");
}

QString GuidedPassFlow::offerText() const { return pass_ ? offerTextFor(*pass_) : QString(); }

QString GuidedPassFlow::heldBackText() const { return pass_ ? heldBackTextFor(*pass_) : QString(); }

QString GuidedPassFlow::offerTextFor(const GuidedPass& pass) {
    const qint64 n = pass.offered.size();
    return QStringLiteral("Kestrova found %1 across %2 %3 that your apps rebuild by themselves. Removing them "
                          "costs nothing but the time the apps take to make them again.")
        .arg(core::formatBytes(pass.bytes))
        .arg(n)
        .arg(core::plural(n, "item", "items"));
}

QString GuidedPassFlow::heldBackTextFor(const GuidedPass& pass) {
    if (pass.heldBack < 1) return {};
    return QStringLiteral("%1 more %2 could be cleared, but each needs a decision. They are waiting for you in "
                          "Cache Cleaner.")
        .arg(pass.heldBack)
        .arg(core::plural(pass.heldBack, "item", "items"));
}

QString GuidedPassFlow::moveLabel() const {
    return pass_ ? QStringLiteral("Move %1 to the Trash").arg(core::formatBytes(pass_->bytes)) : QString();
}

QString GuidedPassFlow::doneText() const {
    if (!freed_) return {};
    return QStringLiteral("Moved %1 to the Trash. If anything turns out to be needed, it is still there.")
        .arg(core::formatBytes(*freed_));
}

void GuidedPassFlow::move() {
    if (working_ || freed_ || !pass_ || !cache_) return;
    working_ = true;
    emit changed();
    // The list is copied into the callback below, since the manager's own list changes with the
    // move.
    const QList<core::CacheItem> items = pass_->offeredItems(cache_->items());
    // The move belongs to the cache manager and finishes there even when the card goes away first.
    core::whenFinished(cache_->trash(items), this, [this, items] {
        working_ = false;
        // Items that are still listed are not counted. cache_ is a QPointer and is null if the
        // manager was destroyed meanwhile; then 0 is recorded and the state still becomes "done".
        freed_ = cache_ ? GuidedPass::freedBytes(items, cache_->items()) : 0;
        emit changed();
    });
}

} // namespace kestrova::onboarding
