/*
 * Follows one cleaner's last result and republishes it as an outcome for display, replacing the
 * outcome just when the result's id differs from the one held; a missing cleaner or result counts
 * as the null id.
 */
#include "overview/MemoryCleanerOutcome.h"

#include "overview/MemoryCleaner.h"

namespace kestrova::overview {

void MemoryCleanerOutcome::setCleaner(MemoryCleaner* c) {
    if (c == cleaner_) return;
    if (cleaner_) disconnect(cleaner_, nullptr, this, nullptr);
    cleaner_ = c;
    if (c) connect(c, &MemoryCleaner::lastResultChanged, this, &MemoryCleanerOutcome::sync);
    emit cleanerChanged();
    sync();
}

ui::ActionOutcome MemoryCleanerOutcome::toActionOutcome(const MemoryFreedOutcome& freed) {
    return ui::ActionOutcome::make(ui::actionTierFromName(freed.tier).value_or(ui::ActionTier::payoff), freed.label,
                                   ui::ActionValue::bytes(freed.freedBytes), freed.detail);
}

void MemoryCleanerOutcome::sync() {
    const auto& last = cleaner_ ? cleaner_->lastResult() : std::optional<MemoryFreedOutcome>{};
    const QUuid id = last ? last->id : QUuid();
    // Two null ids compare equal, so swapping one cleaner without a result for another leaves the
    // outcome alone.
    if (id == sourceID_) return;
    sourceID_ = id;
    outcome_ = last ? toActionOutcome(*last) : ui::ActionOutcome{};
    emit outcomeChanged();
}

} // namespace kestrova::overview
