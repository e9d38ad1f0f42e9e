/*
 * These tests fix the text an ActionValue shows at a given progress, and what makes two values or
 * two outcomes equal. A value is either a number that counts up with a unit and fixed decimals, or
 * a plain label. Values compare by content, while an ActionOutcome wrapping one compares by its
 * id.
 */
#include "QtPrinters.h"
#include "ui/ActionOutcome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kestrova::ui;

TEST(ActionValue, BytesUseDecimalUnitsAndFixedDecimals) {
    struct Case {
        std::uint64_t count;
        const char* text;
    };
    // Units step by 1000 and are chosen before rounding, so 999,999 stays "1000 KB" instead of
    // moving on to MB. KB has no decimals, MB one and GB two.
    const Case cases[] = {
        {0, "0 bytes"},
        {999, "999 bytes"},
        {1'000, "1 KB"},
        {999'999, "1000 KB"},
        {1'500'000, "1.5 MB"},
        {999'999'999, "1000.0 MB"},
        {1'000'000'000, "1.00 GB"},
        // Above the signed range the count is still a large positive number.
        {std::numeric_limits<std::uint64_t>::max(), "18446744073.71 GB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(ActionValue::bytes(c.count).textAt(1), QString::fromLatin1(c.text));
    }
}

TEST(ActionValue, CountingTextClampsTheProgress) {
    const auto gb = ActionValue::makeCounting(1.5, "GB", 2);
    struct Case {
        double progress;
        const char* text;
    };
    // Progress is held to 0 to 1 and multiplies the number: 0.5 × 1.5 gives 0.75, and 7 counts as
    // 1.
    const Case cases[] = {
        {std::nan(""), "1.50 GB"},  // a broken animation value shows the result
        {std::numeric_limits<double>::infinity(), "1.50 GB"},
        {-0.3, "0.00 GB"},
        {0, "0.00 GB"},
        {0.5, "0.75 GB"},
        {1, "1.50 GB"},
        {7, "1.50 GB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.progress);
        EXPECT_EQ(gb.textAt(c.progress), QString::fromLatin1(c.text));
    }
    EXPECT_EQ(ActionValue::makeCounting(3, "", 0).textAt(1), "3 ");
    EXPECT_EQ(ActionValue::makeLabel("Done").textAt(0), "Done");
}

TEST(ActionValue, EqualityComparesCaseAndPayload) {
    EXPECT_EQ(ActionValue::makeCounting(1, "MB", 1), ActionValue::makeCounting(1, "MB", 1));
    EXPECT_FALSE(ActionValue::makeCounting(1, "MB", 1) == ActionValue::makeCounting(1, "MB", 0));
    // Both read "1 MB", but a label never equals a counting value.
    EXPECT_FALSE(ActionValue::makeLabel("1 MB") == ActionValue::makeCounting(1, "MB", 0));
}

TEST(ActionOutcome, EqualOnlyByIdAndTiersRoundTrip) {
    const auto a = ActionOutcome::make(ActionTier::payoff, "Memory freed", ActionValue::bytes(1'000));
    const auto b = ActionOutcome::make(ActionTier::payoff, "Memory freed", ActionValue::bytes(1'000));
    // Each make gives a new id, so equal contents are not enough; a copy keeps the id.
    EXPECT_FALSE(a == b);
    EXPECT_EQ(a, ActionOutcome(a));
    EXPECT_FALSE(ActionOutcome().isValid());

    for (auto t : {ActionTier::tick, ActionTier::resolve, ActionTier::payoff, ActionTier::milestone})
        EXPECT_EQ(actionTierFromName(actionTierName(t)), t);
    // Tier names are matched with exact case.
    EXPECT_EQ(actionTierFromName("Payoff"), std::nullopt);
}
