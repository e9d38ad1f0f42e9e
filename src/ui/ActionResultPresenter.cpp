/*
 * Shows an outcome's chip and takes it down after its tier's stay. `setOutcome` sets the chip and
 * starts the wait, which ends in `expire`; that clears through `setOutcome` again, so the removal
 * signals like any other change.
 */
#include "ui/ActionResultPresenter.h"

#include "platform/Port.h"
#include "ui/DelayScheduler.h"
#include "ui/Motion.h"

#include <cmath>

namespace kestrova::ui {

ActionResultPresenter::ActionResultPresenter(QObject* parent) : QObject(parent) {}

void ActionResultPresenter::setOutcome(const ActionOutcome& outcome) {
    if (outcome == outcome_) return;
    outcome_ = outcome;
    emit outcomeChanged();

    if (!outcome.isValid() || !actionTierShowsChip(outcome.tier())) {
        // A tick or an empty outcome also removes the chip of an earlier outcome, but signals only
        // if one was showing.
        if (chip_.isValid()) {
            chip_ = ActionOutcome();
            appeared_ = false;
            progress_ = 0;
            emit chipChanged();
        }
        return;
    }

    chip_ = outcome;
    appeared_ = true;
    progress_ = 1;
    // Fixed when the chip appears: a later `setStill` affects the next chip, not this one.
    entryAnimated_ = !still_;
    emit chipChanged();

    const QUuid id = outcome.id();
    platform::port<DelayScheduler>().after(actionTierStaySeconds(outcome.tier()), this,
                                           [this, id] { expire(id); });
}

void ActionResultPresenter::setStill(bool still) {
    if (still == still_) return;
    still_ = still;
    emit stillChanged();
}

QEasingCurve ActionResultPresenter::entryEasing() const {
    return kitEasingCurve(entrySprings() ? KitEasing::ChipSpring : KitEasing::EaseOut);
}

QEasingCurve ActionResultPresenter::countUpEasing() const { return kitEasingCurve(KitEasing::EaseOut); }

int ActionResultPresenter::entryDuration() const {
    // A spring runs for its settle time, not the tier's entry seconds. A resolve chip's 0.28 s
    // gives 280 ms, and no chip gives 0.
    if (entrySprings()) return int(std::lround(springSettleSeconds(kChipSpring) * 1000));
    return int(std::lround(entrySeconds() * 1000));
}

void ActionResultPresenter::expire(const QUuid& id) {
    // A newer outcome (or none) is not this chip's to clear.
    if (outcome_.isValid() && outcome_.id() == id) clear();
}

} // namespace kestrova::ui
