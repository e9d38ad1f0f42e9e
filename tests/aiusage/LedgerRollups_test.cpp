/*
 * Checks how stored tallies turn into cost and token sums, ordered rows and the windows for today,
 * the week and the month. compute takes the tallies by model, day, project and source in that
 * order, along with the present moment, and returns one result value. The windows and all-time
 * totals come from the tallies by day, whose keys are matched with the local date of that moment,
 * so several tests pin it to local noon. Prices come from a table shared by the whole process,
 * which is why the test that changes it puts it back.
 */
#include "aiusage/LedgerRollups.h"
#include "aiusage/ModelPricing.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace kestrova::aiusage;
using Tallies = QMap<QString, QMap<QString, TokenCounts>>;

namespace {

// The same number fills all five token counts, so the token total is five times that number and
// the cost is the plain sum of five rates. The last activity stays unset.
TokenCounts counts(std::int64_t each, std::int64_t turns = 1) {
    return TokenCounts{each, each, each, each, each, turns, std::nullopt};
}

QString key(const QDate& d) { return d.toString("yyyy-MM-dd"); }

// Local noon of a date, so that the day key of `now` is that date in any zone.
QDateTime noonOf(const QDate& d) { return QDateTime(d, QTime(12, 0)); }

} // namespace

TEST(LedgerRollups, EmptyTalliesGiveNothing) {
    const LedgerRollups r = rollups::compute({}, {}, {}, {}, {}, QDateTime::currentDateTime());
    EXPECT_EQ(r, LedgerRollups{});
}

TEST(LedgerRollups, CostFormulaAndUnpricedModels) {
    // 3 + 15 + 0.3 + 3.75 + 6 US dollars for one million of each count at 3/15.
    EXPECT_NEAR(rollups::costOf("claude-sonnet-4", counts(1'000'000)), 28.05, 1e-9);
    const QDate today = QDate::currentDate();
    // The model without a price gets the later time, so the day row has to take the latest
    // activity over all its models, whatever they cost.
    const QDateTime late = noonOf(today).addSecs(-3600), early = noonOf(today).addSecs(-7200);
    TokenCounts unpriced = counts(10, 2);
    unpriced.lastActivity = late;
    TokenCounts priced = counts(1'000'000);
    priced.lastActivity = early;
    // One nested map serves as days, projects and sources, since these share one shape; only the
    // day and model rows are checked here.
    const Tallies day{{key(today), {{"claude-sonnet-4", priced}, {"llama3", unpriced}}}};
    const LedgerRollups r = rollups::compute({{"claude-sonnet-4", priced}, {"llama3", unpriced}}, day, day, day,
                                             {}, noonOf(today));
    ASSERT_EQ(r.byDay.size(), 1);
    EXPECT_NEAR(r.byDay[0].cost, 28.05, 1e-9);
    // Both cache write counts go into one figure: twice 1,000,000 plus twice 10.
    EXPECT_EQ(r.byDay[0].cacheWrite, 2'000'020);
    EXPECT_EQ(r.byDay[0].turns, 3);
    EXPECT_EQ(r.byDay[0].lastActivity, late);
    ASSERT_EQ(r.byModel.size(), 2);
    // Rows come with the highest cost first. A model without a price costs 0 but keeps its row and
    // its token counts.
    EXPECT_EQ(r.byModel[0].id, "claude-sonnet-4");
    EXPECT_EQ(r.byModel[1].cost, 0);
    EXPECT_EQ(r.byModel[1].input, 10);
    EXPECT_NEAR(r.todayCost, 28.05, 1e-9);
    EXPECT_EQ(r.todayTokens, 5'000'050); // all five counts
}

TEST(LedgerRollups, RecentTurnsWindowEndsAt300Seconds) {
    const QDateTime now = QDateTime::currentDateTime();
    TokenUsageRecord at300, at301;
    at300.timestamp = now.addSecs(-300);
    at301.timestamp = now.addSecs(-301);
    // A record exactly 300 seconds old is still inside, one at 301 is not. The same record listed
    // twice counts twice.
    EXPECT_EQ(rollups::recentTurns({at300, at301, at300}, now), 2);
}

TEST(LedgerRollups, DaysListKeepsTheLatest30ButTotalsCountAll) {
    Tallies days;
    const QDate today = QDate::currentDate();
    // Days run from today back to 44 days ago, 15 more than the list may hold.
    for (int n = 0; n < 45; ++n) days[key(today.addDays(-n))] = {{"claude-haiku-4", counts(1'000'000)}};
    const LedgerRollups r = rollups::compute({}, days, {}, {}, {}, noonOf(today));
    ASSERT_EQ(r.byDay.size(), 30);
    // The rows run from oldest to newest, and today is one of the 30, so the first is 29 days
    // back.
    EXPECT_EQ(r.byDay.front().id, key(today.addDays(-29)));
    EXPECT_EQ(r.byDay.back().id, key(today));
    EXPECT_EQ(r.allTimeTurns, 45);
    // Haiku rates of 1 and 5 give a cache read at a tenth of input, a 5-minute write at 1.25 times
    // and a 1-hour write at twice input, 9.35 in all. A week is seven of these, 65.45.
    const double perDay = 1 + 5 + 0.1 + 1.25 + 2;
    EXPECT_NEAR(r.allTimeCost, 45 * perDay, 1e-6);
    EXPECT_NEAR(r.weekCost, 7 * perDay, 1e-9);
}

TEST(LedgerRollups, SourcesWithEqualCostOrderByTokensAndProjectsByLastComponent) {
    // Neither unpriced source costs anything, so tokens decide between them, 25 against 5. The
    // paid one leads with only 5 tokens because cost is compared first.
    const Tallies sources{{"small", {{"llama3", counts(1)}}}, {"large", {{"llama3", counts(5)}}},
                          {"paid", {{"claude-haiku-4", counts(1)}}}};
    const Tallies projects{{"/Users/me/work/app/", {{"llama3", counts(1)}}}, {"/", {{"llama3", counts(1)}}},
                           {"unknown", {{"llama3", counts(1)}}}};
    const LedgerRollups r = rollups::compute({}, {}, projects, sources, {}, QDateTime::currentDateTime());
    ASSERT_EQ(r.bySource.size(), 3);
    EXPECT_EQ(r.bySource[0].id, "paid");
    EXPECT_EQ(r.bySource[1].id, "large");
    EXPECT_EQ(r.bySource[2].id, "small");
    QStringList labels;
    for (const auto& p : r.byProject) labels << p.label;
    // All three projects tie on cost and tokens, so their order is not relied on. A closing slash
    // does not make an empty label, and the root keeps its slash.
    labels.sort();
    EXPECT_EQ(labels, (QStringList{"/", "app", "unknown"}));
}

TEST(LedgerRollups, NewRatesShowOnlyAtTheNextPass) {
    const Tallies day{{key(QDate::currentDate()), {{"house-model", counts(1'000'000)}}}};
    const LedgerRollups before = rollups::compute({}, day, {}, {}, {}, QDateTime::currentDateTime());
    ModelPricing::installOverrides({{"house-model", ModelPricing{1, 1}}});
    const LedgerRollups after = rollups::compute({}, day, {}, {}, {}, QDateTime::currentDateTime());
    // Cleared before the checks, since the installed rates would otherwise apply to tests that run
    // later.
    ModelPricing::installOverrides({});
    // The first result holds finished numbers and stays at 0 after the rates change; only a new
    // call to compute picks them up.
    EXPECT_EQ(before.todayCost, 0);
    EXPECT_NEAR(after.todayCost, 1 + 1 + 0.1 + 1.25 + 2, 1e-9);
}

// Run again east and west of UTC (see CMakeLists): week and month edges are local calendar days.
TEST(DayKeyRollups, WeekAndMonthEdges) {
    struct Case {
        QDate today;
        QDate key;
        bool today_, week, month;
    };
    // The week is the seven days ending today, not a calendar week: for 15 June, the 9th is in and
    // the 8th is out. The month is the calendar month, so on 1 March the day before counts for the
    // week but not for the month.
    const Case cases[] = {
        {{2025, 6, 15}, {2025, 6, 15}, true, true, true},
        {{2025, 6, 15}, {2025, 6, 14}, false, true, true},
        {{2025, 6, 15}, {2025, 6, 9}, false, true, true},
        {{2025, 6, 15}, {2025, 6, 8}, false, false, true},
        {{2025, 3, 1}, {2025, 2, 28}, false, true, false},
        {{2025, 3, 1}, {2025, 2, 23}, false, true, false},
        {{2025, 3, 1}, {2025, 2, 22}, false, false, false},
        {{2025, 3, 31}, {2025, 3, 30}, false, true, true}, // across the spring change in Europe
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((key(c.today) + " " + key(c.key)).toStdString());
        const Tallies day{{key(c.key), {{"claude-haiku-4", counts(1'000'000)}}}};
        const LedgerRollups r = rollups::compute({}, day, {}, {}, {}, noonOf(c.today));
        const double cost = 1 + 5 + 0.1 + 1.25 + 2;
        EXPECT_NEAR(r.todayCost, c.today_ ? cost : 0, 1e-9);
        EXPECT_NEAR(r.weekCost, c.week ? cost : 0, 1e-9);
        EXPECT_NEAR(r.monthCost, c.month ? cost : 0, 1e-9);
    }
    // Just after local midnight the day is the new one.
    const QDateTime justAfter(QDate(2025, 7, 1), QTime(0, 0, 30));
    // Thirty seconds into 1 July, usage of 30 June has left both today and the month, yet is still
    // one day old and inside the week.
    const Tallies june{{"2025-06-30", {{"claude-haiku-4", counts(1)}}}};
    const LedgerRollups r = rollups::compute({}, june, {}, {}, {}, justAfter);
    EXPECT_EQ(r.todayTokens, 0);
    EXPECT_EQ(r.monthCost, 0);
    EXPECT_GT(r.weekCost, 0);
}
