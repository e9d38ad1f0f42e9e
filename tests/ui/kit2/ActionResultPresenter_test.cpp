/*
 * These tests check how long a finished action's chip stays up, what replaces it and which changes
 * are ignored. An outcome reaches ActionResultPresenter directly or through ReportedActionResult,
 * which passes on only what is new after its first show; the presenter then schedules the end of
 * the stay. TickFeedback follows the same first-show rule for a short press effect. Time is a fake
 * clock that each test moves by hand, so the scope that installs it is declared before the object
 * under test and outlives it.
 */
#include "QtPrinters.h"
#include "FakeDelayScheduler.h"
#include "ui/ActionResultPresenter.h"
#include "ui/ReportedActionResult.h"
#include "ui/TickFeedback.h"

#include <gtest/gtest.h>

using namespace kestrova::ui;

namespace {

// Each call makes an outcome with its own id, so two with the same tier and text still differ.
// Tests that compare outcomes keep the object.
ActionOutcome outcome(ActionTier tier, const char* label = "Scan complete") {
    return ActionOutcome::make(tier, label, ActionValue::makeCounting(12, "items", 0));
}

} // namespace

TEST(ReportedActionResult, OnlyNewIdsPublishedAfterFirstShowBecomeChips) {
    FakeSchedulerScope clock;
    ReportedActionResult view;
    const auto old = outcome(ActionTier::resolve);
    view.setReported(old);  // what the service held when the section opened
    view.show();
    EXPECT_FALSE(view.presenter()->chipVisible());

    const auto fresh = outcome(ActionTier::resolve);
    view.setReported(fresh);
    ASSERT_TRUE(view.presenter()->chipVisible());
    EXPECT_EQ(view.presenter()->chip(), fresh);

    // The same outcome published again is no news: its stay is not restarted.
    clock.clock->advance(2.0);
    view.setReported(ActionOutcome(fresh));
    // The clock is now at 2.5, past the 2.4 of a resolve chip. Had the repeat restarted the stay,
    // the chip would last until 4.4.
    clock.clock->advance(0.5);
    EXPECT_FALSE(view.presenter()->chipVisible());
}

TEST(ReportedActionResult, ServiceGoingBackToNothingLeavesTheChip) {
    FakeSchedulerScope clock;
    ReportedActionResult view;
    view.show();
    view.setReported(outcome(ActionTier::payoff, "Memory freed"));
    // A default outcome is invalid and means the service holds nothing. The chip still runs its
    // full payoff stay of 4.0.
    view.setReported(ActionOutcome());
    EXPECT_TRUE(view.presenter()->chipVisible());
    clock.clock->advance(4.0);
    EXPECT_FALSE(view.presenter()->chipVisible());
}

TEST(ActionResultPresenter, StayTimesFollowTheTier) {
    const struct {
        ActionTier tier;
        double stay;
    } cases[] = {{ActionTier::resolve, 2.4}, {ActionTier::payoff, 4.0}, {ActionTier::milestone, 6.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(actionTierName(c.tier).toStdString());
        FakeSchedulerScope clock;
        ActionResultPresenter presenter;
        presenter.setOutcome(outcome(c.tier));
        // Brackets the end of the stay: for resolve the chip is still there at 2.39 and gone at
        // 2.4.
        clock.clock->advance(c.stay - 0.01);
        EXPECT_TRUE(presenter.chipVisible());
        EXPECT_TRUE(presenter.outcome().isValid());
        clock.clock->advance(0.01);
        EXPECT_FALSE(presenter.chipVisible());
        EXPECT_FALSE(presenter.outcome().isValid()) << "the owner's outcome is cleared";
    }
}

TEST(ActionResultPresenter, SecondOutcomeReplacesTheFirstAndOutlivesItsTimer) {
    FakeSchedulerScope clock;
    ActionResultPresenter presenter;
    presenter.setOutcome(outcome(ActionTier::resolve, "first"));
    clock.clock->advance(1.0);
    const auto second = outcome(ActionTier::resolve, "second");
    // Set at 1.0, this outcome ends at 3.4, while the first one's expiry is still due at 2.4. That
    // earlier expiry must leave the newer outcome alone.
    presenter.setOutcome(second);
    EXPECT_EQ(presenter.chip(), second);

    clock.clock->advance(1.4);  // the first one's time is up
    EXPECT_EQ(presenter.chip(), second);
    EXPECT_EQ(presenter.outcome(), second);
    clock.clock->advance(1.0);  // the second one's is too
    EXPECT_FALSE(presenter.outcome().isValid());
}

TEST(ActionResultPresenter, TickShowsNothingAndIsNeverCleared) {
    FakeSchedulerScope clock;
    ActionResultPresenter presenter;
    presenter.setOutcome(outcome(ActionTier::resolve));
    const auto tick = outcome(ActionTier::tick);
    presenter.setOutcome(tick);
    EXPECT_FALSE(presenter.chipVisible());
    // Runs well past the 2.4 at which the replaced resolve outcome would have expired, so a late
    // expiry that cleared the tick would show here.
    clock.clock->advance(60);
    EXPECT_EQ(presenter.outcome(), tick);
}

TEST(ActionResultPresenter, EntryAnimatesUnlessStillAndStillStillExpires) {
    FakeSchedulerScope clock;
    ActionResultPresenter presenter;
    presenter.setOutcome(ActionOutcome::make(ActionTier::payoff, "Memory freed", ActionValue::bytes(1'500'000)));
    EXPECT_TRUE(presenter.entryAnimated());
    EXPECT_TRUE(presenter.countsUp());
    EXPECT_TRUE(presenter.entrySprings());

    // Set before the outcome, because the entry is decided as an outcome arrives. The chip is then
    // in place at once with its progress at the end, so the text already reads "2.0 MB".
    presenter.setStill(true);
    presenter.setOutcome(ActionOutcome::make(ActionTier::payoff, "Memory freed", ActionValue::bytes(2'000'000)));
    EXPECT_FALSE(presenter.entryAnimated());
    EXPECT_FALSE(presenter.countsUp());
    EXPECT_TRUE(presenter.appeared());
    EXPECT_EQ(presenter.chip().value().textAt(presenter.progress()), "2.0 MB");
    clock.clock->advance(4.0);
    EXPECT_FALSE(presenter.chipVisible());

    presenter.setStill(false);
    presenter.setOutcome(ActionOutcome::make(ActionTier::resolve, "Storage measured", ActionValue::makeLabel("Done")));
    EXPECT_FALSE(presenter.countsUp()) << "a label is there at once";
    EXPECT_FALSE(presenter.entrySprings());
}

TEST(ActionResultPresenter, PendingExpiryOfADestroyedPresenterDoesNothing) {
    FakeSchedulerScope clock;
    {
        ActionResultPresenter presenter;
        presenter.setOutcome(outcome(ActionTier::resolve));
    }
    clock.clock->advance(10);  // must not touch freed memory (the sanitizer run checks)
    // The fake takes a due task off its queue even when its context is gone, so nothing is left.
    EXPECT_EQ(clock.clock->pendingCount(), 0u);
}

TEST(TickFeedback, DipsOnChangesAfterFirstShowOnly) {
    FakeSchedulerScope clock;
    TickFeedback tick;
    // A value set before the first show is only the starting point and causes no dip.
    tick.setValue(1);
    tick.show();
    EXPECT_FALSE(tick.pressed());
    tick.setValue(2);
    EXPECT_TRUE(tick.pressed());
    EXPECT_DOUBLE_EQ(tick.scale(), 0.97);
    // The dip lasts 0.08 seconds, and a task due exactly at the new time already runs.
    clock.clock->advance(0.08);
    EXPECT_FALSE(tick.pressed());

    tick.setStill(true);
    tick.setValue(3);
    EXPECT_FALSE(tick.pressed());
}
