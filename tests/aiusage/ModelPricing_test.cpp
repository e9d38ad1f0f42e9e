/*
 * Covers the price lookup for model names and the budget rule that turns spending into at most one
 * warning. A lookup tries the installed overrides first and then the built-in table, comparing
 * prefixes with the lower-cased name. Overrides are shared by the whole process and each install
 * replaces the former set, so the fixture clears them after each test. The budget rule works on
 * plain amounts and uses no prices.
 */
#include "aiusage/AIBudget.h"
#include "aiusage/ModelPricing.h"

#include <gtest/gtest.h>

using kestrova::aiusage::AIBudget;
using kestrova::aiusage::ModelPricing;

namespace {

struct ResetOverrides : ::testing::Test {
    // Runs after a failed assertion too, so no test starts with the overrides of another.
    void TearDown() override { ModelPricing::installOverrides({}); }
};

using ModelPricingTest = ResetOverrides;

TEST_F(ModelPricingTest, BuiltInTableMatchesLowerCasedPrefixesInTableOrder) {
    const struct {
        const char* model;
        // No value means that no price is known, which is not the same as a price of zero.
        // claude-3-5-sonnet gets none because the family name must follow directly after the first
        // dash.
        std::optional<ModelPricing> price;
    } cases[] = {
        {"Claude-Opus-4-1", ModelPricing{5, 25}},
        {"claude-sonnet-4-5", ModelPricing{3, 15}},
        {"claude-sonnet-5-0", ModelPricing{3, 15}},
        {"claude-fable-5-1", ModelPricing{10, 50}},
        {"claude-mythos-1", ModelPricing{10, 50}},
        {"CLAUDE-HAIKU-4-5", ModelPricing{1, 5}},
        {"claude-3-5-sonnet", std::nullopt},
        {"gpt-4o", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ModelPricing::lookup(QString::fromUtf8(c.model)), c.price) << c.model;
}

TEST_F(ModelPricingTest, OverridesWinLongestPrefixFirstAndEmptyPrefixesAreDropped) {
    EXPECT_FALSE(ModelPricing::lookup("gpt-4o"));
    ModelPricing::installOverrides({{"gpt-4o", {2.5, 10}}});
    EXPECT_EQ(ModelPricing::lookup("gpt-4o"), (ModelPricing{2.5, 10}));

    // The general prefix is listed first on purpose, since the order of the list must not matter.
    // claude-opus-4 fits both entries and takes the longer one, 20 and 80. An empty prefix would
    // fit every name, so it is dropped and two rows remain.
    ModelPricing::installOverrides({{"claude", {1, 1}}, {"", {9, 9}}, {"claude-opus", {20, 80}}});
    const auto rows = ModelPricing::overrideRates();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].first, "claude-opus");
    EXPECT_EQ(ModelPricing::lookup("claude-opus-4"), (ModelPricing{20, 80}));
    // The general override wins over the more exact built-in haiku price of 1 and 5.
    EXPECT_EQ(ModelPricing::lookup("claude-haiku-4"), (ModelPricing{1, 1}));
    EXPECT_FALSE(ModelPricing::lookup("gpt-4o")) << "the table is replaced as a whole";

    // An upper-case prefix is compared as stored, so it never matches a lower-cased identifier.
    ModelPricing::installOverrides({{"GPT", {1, 1}}});
    EXPECT_FALSE(ModelPricing::lookup("gpt-5"));

    ModelPricing::installOverrides({});
    EXPECT_EQ(ModelPricing::lookup("claude-opus-4"), (ModelPricing{5, 25}));
}

TEST(AIBudgetTest, BreachRule) {
    using P = AIBudget::Period;
    using B = AIBudget::Breach;
    // Daily limit, monthly limit and the fraction of a limit at which the warning starts.
    const AIBudget budget{10, 100, 0.8};
    const struct {
        AIBudget budget;
        double today, month;
        // Spending is judged as a share of its limit: 9 of 10 is 0.9 and 95 of 100 is 0.95, so the
        // month is reported. A limit of zero or below switches its period off, which is why a
        // million spent against -5 gives no daily breach. The fraction is held between 0.1 and
        // 0.99, so a setting of 1.0 still warns at 9.9 of 10.
        std::optional<B> expected;
    } cases[] = {
        {AIBudget{0, 0, 0.8}, 1e9, 1e9, std::nullopt},
        {budget, 7.99, 79, std::nullopt},
        {budget, 8, 50, B{P::day, 8, 10, false}},               // exactly at the threshold: near
        {budget, 8, 100, B{P::month, 100, 100, true}},          // over beats near
        {budget, 12, 120, B{P::day, 12, 10, true}},             // equal ratios: the day wins
        {budget, 9, 95, B{P::month, 95, 100, false}},           // both near: the larger ratio
        {budget, 10, 0, B{P::day, 10, 10, true}},               // exactly at the limit: over
        {AIBudget{10, 0, 0.05}, 1, 0, B{P::day, 1, 10, false}}, // fraction at least 0.1
        {AIBudget{10, 0, 0.05}, 0.99, 0, std::nullopt},
        {AIBudget{10, 0, 1.0}, 9.9, 0, B{P::day, 9.9, 10, false}}, // fraction at most 0.99
        {AIBudget{10, 0, 1.0}, 10, 0, B{P::day, 10, 10, true}},
        {AIBudget{-5, 100, 0.8}, 1e6, 85, B{P::month, 85, 100, false}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.budget.breach(c.today, c.month), c.expected) << c.today << " / " << c.month;
    }
    EXPECT_EQ(AIBudget::rawValue(P::day), "day");
    EXPECT_EQ(AIBudget::rawValue(P::month), "month");
}

} // namespace
