// The AI usage section's texts and rows over hand-made ledger, provider and connection values.
#include "aiusage_views/section/AIUsageView.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <cmath>
#include <limits>

using kestrova::aiusage_views::AIUsageView;
namespace ai = kestrova::aiusage;

namespace {

QString str(const QVariant& v) { return v.toString(); }
QVariantMap map(const QVariant& v) { return v.toMap(); }

ai::TokenRollup rollup(const QString& label, double cost, std::int64_t turns = 1) {
    ai::TokenRollup r;
    r.id = label;
    r.label = label;
    r.input = 1000;
    r.output = 200;
    r.cacheRead = 3000;
    r.cacheWrite = 50;
    r.cost = cost;
    r.turns = turns;
    return r;
}

// Costs fall by one per row from 10, so the list arrives sorted with the dearest first, and row 5
// costs 5. Beyond row 10 they turn negative, which doesn't matter to the test that just reads the
// "more" line.
QList<ai::TokenRollup> rows(int n) {
    QList<ai::TokenRollup> out;
    for (int i = 0; i < n; ++i) out.append(rollup(QStringLiteral("model-%1").arg(i), 10.0 - i));
    return out;
}

// Consecutive ISO dates, each costing its own index. A run of 30 goes from 2026-11-20 to
// 2026-12-19, so the labels cross a month end.
QList<ai::TokenRollup> days(int n) {
    QList<ai::TokenRollup> out;
    const QDate first(2026, 11, 20);
    for (int i = 0; i < n; ++i) out.append(rollup(first.addDays(i).toString(Qt::ISODate), i));
    return out;
}

QStringList titles(const QVariantList& cards) {
    QStringList out;
    for (const auto& c : cards) out.append(str(map(c)["title"]));
    return out;
}

} // namespace

TEST(AIUsageView, EmptyLedgerTilesAndCards) {
    const ai::LedgerRollups empty;
    const QVariantList tiles = AIUsageView::summaryTiles(empty);
    ASSERT_EQ(tiles.size(), 4);
    const QStringList want[] = {{"Today", "$0", "0 tokens", "blue"},
                                {"Last 7 days", "$0", "rolling week", "purple"},
                                {"All time", "$0", "0 turns on record", "indigo"},
                                {"Live", "Idle", "no agent activity", "secondary"}};
    // Tiles are compared by position, so their order is fixed along with their texts and tints.
    for (int i = 0; i < 4; ++i) {
        const QVariantMap t = map(tiles[i]);
        EXPECT_EQ(QStringList({str(t["title"]), str(t["value"]), str(t["detail"]), str(t["tint"])}), want[i]);
    }
    EXPECT_TRUE(AIUsageView::dailyBars(empty.byDay).isEmpty());

    // "By model" and "By project" show the empty state; no "By agent".
    const QVariantList cards = AIUsageView::rollupCards(empty);
    EXPECT_EQ(titles(cards), QStringList({"By model", "By project"}));
    for (const auto& c : cards) {
        const QVariantMap list = map(map(c)["list"]);
        EXPECT_TRUE(list["empty"].toBool());
        EXPECT_TRUE(list["rows"].toList().isEmpty());
        EXPECT_EQ(str(list["more"]), "");
    }
}

TEST(AIUsageView, LiveTileWithRecentTurns) {
    ai::LedgerRollups r;
    // A non-zero count of recent turns is what moves the last tile from "Idle" to a green turn
    // count.
    r.recentTurns = 3;
    r.todayTokens = 1500;
    r.todayCost = 12.5;
    const QVariantList tiles = AIUsageView::summaryTiles(r);
    EXPECT_EQ(str(map(tiles[0])["value"]), "$12.50");
    EXPECT_EQ(str(map(tiles[0])["detail"]), "1.5K tokens");
    const QVariantMap live = map(tiles[3]);
    EXPECT_EQ(str(live["value"]), "3 turns");
    EXPECT_EQ(str(live["detail"]), "in the last 5 minutes");
    EXPECT_EQ(str(live["tint"]), "green");
}

TEST(AIUsageView, ChartDayLabels) {
    // The expected marks fit a step of rows / 8 rounded up, which keeps them to eight at most: 8
    // rows give step 1, 9 give step 2 and five marks, 30 give step 4 and eight marks.
    struct Case { int rows; QList<int> marked; };
    const Case cases[] = {
        {1, {0}},
        {8, {0, 1, 2, 3, 4, 5, 6, 7}},
        {9, {0, 2, 4, 6, 8}},
        {30, {0, 4, 8, 12, 16, 20, 24, 28}},
    };
    for (const Case& c : cases) {
        const QList<ai::TokenRollup> byDay = days(c.rows);
        QStringList labels, want;
        for (const auto& d : byDay) labels.append(d.label);
        for (int i : c.marked) want.append(labels[i]);
        EXPECT_EQ(AIUsageView::chartDayLabels(labels), want) << c.rows;

        // The bars carry month and day at the marked positions only.
        const QVariantList bars = AIUsageView::dailyBars(byDay);
        ASSERT_EQ(bars.size(), c.rows);
        for (int i = 0; i < c.rows; ++i) {
            const QString axis = str(map(bars[i])["axis"]);
            // The last five characters of "2026-11-20" are "11-20". Bars between marks still exist
            // but carry an empty axis text, so bar positions and label positions stay aligned.
            EXPECT_EQ(axis, c.marked.contains(i) ? labels[i].right(5) : QString()) << c.rows << " " << i;
        }
    }
    EXPECT_EQ(AIUsageView::axisText("2026-12-01"), "12-01");
    // Text of five characters or fewer comes back as it is.
    EXPECT_EQ(AIUsageView::axisText("12-01"), "12-01");
    EXPECT_EQ(AIUsageView::axisText("Mon"), "Mon");
}

// Each mark is a whole step, and its text tells the marks apart however small the step.
TEST(AIUsageView, CostMarksAreRoundStepsWithDistinctTexts) {
    // Four steps lie above zero, so the expected step is a quarter of the largest cost taken up to
    // a round number. For 0.25 that is 0.0625, taken up to 0.10; for 0.000009 it is 0.00000225,
    // taken up to 0.0000025, which needs seven decimals to keep the texts apart.
    const struct {
        double largest;
        QStringList texts;
    } cases[] = {{0.25, {"$0", "$0.10", "$0.20", "$0.30", "$0.40"}},
                 {0.004, {"$0", "$0.0010", "$0.0020", "$0.0030", "$0.0040"}},
                 {0.00003, {"$0", "$0.00001", "$0.00002", "$0.00003", "$0.00004"}},
                 {0.000009, {"$0", "$0.0000025", "$0.0000050", "$0.0000075", "$0.0000100"}}};
    for (const auto& c : cases) {
        QStringList texts;
        for (const QVariant& mark : AIUsageView::costMarks(c.largest)) texts << str(map(mark)["text"]);
        EXPECT_EQ(texts, c.texts) << c.largest;
    }
}

TEST(AIUsageView, DailyBarsStayUnderTheCostAxis) {
    for (double largest : {0.0, 0.004, 3.0, 28.05, 99.0, 1234.0}) {
        const double top = AIUsageView::costAxisTop(largest);
        EXPECT_GE(top, largest);
        // The axis may be at most about twice the largest cost, so bars don't shrink to slivers.
        // Below a cost of 1 the limit is a flat 2.01, which also leaves room for an axis when
        // every cost is 0.
        EXPECT_LT(top, std::max(1.0, largest) * 2.01) << largest;
        const QVariantList marks = AIUsageView::costMarks(largest);
        ASSERT_EQ(marks.size(), 5);
        EXPECT_EQ(str(map(marks.first())["text"]), "$0");
        // The last mark has to equal the axis top, otherwise the marks and the bars would be drawn
        // to different scales.
        EXPECT_DOUBLE_EQ(map(marks.last())["value"].toDouble(), top);
    }
    QList<ai::TokenRollup> byDay = days(3);
    // One cost that is not a number sits between valid ones and must not spoil the scale for its
    // neighbours.
    byDay[1].cost = std::numeric_limits<double>::quiet_NaN();
    byDay[2].cost = 7;
    for (const auto& bar : AIUsageView::dailyBars(byDay)) {
        const double h = map(bar)["height"].toDouble();
        // Comparisons with NaN are false, so a NaN height fails here as well as one outside 0 to
        // 1.
        EXPECT_TRUE(h >= 0 && h <= 1) << h;
    }
}

TEST(AIUsageView, RollupListLimitAndMoreLine) {
    // The list shows six rows at most and counts the rest: 7 leaves 1, 20 leaves 14, and exactly 6
    // leaves the line empty.
    const QVariantMap seven = AIUsageView::rollupList(rows(7));
    EXPECT_EQ(seven["rows"].toList().size(), 6);
    EXPECT_EQ(str(seven["more"]), "+ 1 more");
    EXPECT_FALSE(seven["empty"].toBool());

    const QVariantMap six = AIUsageView::rollupList(rows(6));
    EXPECT_EQ(six["rows"].toList().size(), 6);
    EXPECT_EQ(str(six["more"]), "");

    EXPECT_EQ(str(AIUsageView::rollupList(rows(20))["more"]), "+ 14 more");
}

TEST(AIUsageView, RollupBarsScaleAgainstTheShownRows) {
    // The seventh row costs most but is not shown, so the first shown row fills its bar.
    QList<ai::TokenRollup> list = rows(6);
    list.append(rollup("hidden", 500));
    const QVariantList shown = AIUsageView::rollupList(list)["rows"].toList();
    // Scaling against the hidden 500 would give 10 / 500 = 0.02 here instead of a full bar.
    EXPECT_DOUBLE_EQ(map(shown[0])["bar"].toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(map(shown[5])["bar"].toDouble(), 5.0 / 10.0);

    // Every shown row at $0: every bar empty, every cost "$0".
    const QList<ai::TokenRollup> free{rollup("local-model", 0), rollup("other", 0)};
    for (const auto& row : AIUsageView::rollupList(free)["rows"].toList()) {
        // With a largest cost of 0, a plain division would yield NaN, which would fail this
        // comparison.
        EXPECT_DOUBLE_EQ(map(row)["bar"].toDouble(), 0.0);
        EXPECT_EQ(str(map(row)["cost"]), "$0");
    }
}

TEST(AIUsageView, RollupRowTexts) {
    // The second argument is the cost that fills a bar, so 4 against 8 gives 0.5. The label comes
    // back character for character, angle brackets included.
    const QVariantMap row = AIUsageView::rollupRow(rollup("<b>x</b>", 4, 12), 8);
    EXPECT_EQ(str(row["label"]), "<b>x</b>");
    EXPECT_EQ(str(row["cost"]), "$4.00");
    EXPECT_DOUBLE_EQ(row["bar"].toDouble(), 0.5);
    EXPECT_EQ(str(row["detail"]), "4.3K tokens · 12 turns · 3.0K cached");
    EXPECT_EQ(str(row["tooltip"]), "Input 1.0K · Output 200 · Cache read 3.0K · Cache write 50");

    // Token totals saturate instead of wrapping.
    ai::TokenRollup huge = rollup("huge", 1);
    // Adding two maximum 64-bit values would overflow, which is undefined for signed integers. The
    // sum is expected to stop at 9223372036854775807, shown as 9223372036.9B.
    huge.input = huge.output = std::numeric_limits<std::int64_t>::max();
    EXPECT_TRUE(str(AIUsageView::rollupRow(huge, 1)["detail"]).startsWith("9223372036.9B tokens"));
}

TEST(AIUsageView, ByAgentOnlyFromTwoSources) {
    ai::LedgerRollups r;
    r.byModel = rows(2);
    // A single source adds no card. The second one brings "By agent" in last, while "By project"
    // stays listed even though it has no rows here.
    r.bySource = {rollup("Claude Code", 3)};
    EXPECT_EQ(titles(AIUsageView::rollupCards(r)), QStringList({"By model", "By project"}));
    r.bySource.append(rollup("Other agent", 1));
    const QVariantList cards = AIUsageView::rollupCards(r);
    EXPECT_EQ(titles(cards), QStringList({"By model", "By project", "By agent"}));
    EXPECT_EQ(map(map(cards[2])["list"])["rows"].toList().size(), 2);
}

TEST(AIUsageView, ProviderBlockListsFiveModelsAndSumsAll) {
    ai::ProviderUsageSnapshot s;
    s.accountName = "Team org";
    s.kind = ai::ProviderKind::anthropic;
    s.fetchedAt = QDateTime::currentDateTime().addSecs(-120);
    for (int i = 0; i < 7; ++i) {
        ai::ProviderModelUsage m;
        // Just the first name has a known rate. The others carry costs of 6 down to 1 and still
        // count as unpriced, so that status follows from the model name and not from the cost.
        m.model = i == 0 ? QStringLiteral("claude-sonnet-4-5") : QStringLiteral("model-%1").arg(i);
        m.inputTokens = 1000;
        m.outputTokens = 500;
        m.cost = 7 - i;
        s.byModel.append(m);
    }
    const QVariantMap block = AIUsageView::providerBlock(s);
    EXPECT_EQ(str(block["name"]), "Team org");
    EXPECT_EQ(str(block["symbol"]), "sparkle");
    EXPECT_EQ(str(block["total"]), "$28.00"); // 7 + 6 + … + 1, all seven
    const QVariantList models = block["models"].toList();
    // The list stops at five models, but the totals don't: the summary's 10.5K is 7 × 1500 tokens,
    // and the unpriced 9.0K is 6 × 1500.
    ASSERT_EQ(models.size(), 5);
    EXPECT_EQ(str(map(models[0])["model"]), "claude-sonnet-4-5");
    EXPECT_EQ(str(map(models[0])["figures"]), "1.5K · $7.00");
    EXPECT_EQ(str(map(models[4])["model"]), "model-4");
    // The text after "synced " depends on the clock, so it is left unchecked.
    EXPECT_TRUE(str(block["summary"]).startsWith("10.5K tokens · synced "));
    // Six of the seven models have no price, the two unlisted ones included.
    EXPECT_EQ(str(block["unpriced"]),
              "9.0K tokens are on models Kestrova has no rate card for — counted, but not costed.");

    // With the priced model alone the unpriced note is empty. The changed kind shows that the
    // symbol follows the provider.
    s.byModel = {s.byModel.first()};
    s.kind = ai::ProviderKind::openai;
    const QVariantMap priced = AIUsageView::providerBlock(s);
    EXPECT_EQ(str(priced["unpriced"]), "");
    EXPECT_EQ(str(priced["symbol"]), "brain");
}

TEST(AIUsageView, AccountErrorsInStoredOrderOfKnownAccounts) {
    ai::ProviderAccount a{QUuid::createUuid(), ai::ProviderKind::anthropic, "Alpha", true, 30};
    ai::ProviderAccount b{QUuid::createUuid(), ai::ProviderKind::openai, "Beta", true, 30};
    ai::ProviderAccount c{QUuid::createUuid(), ai::ProviderKind::openai, "Gamma", true, 30};
    // A hash has no dependable order, so the lines must follow the account list: Alpha before
    // Gamma, although Gamma's error is entered first. Beta has no error and gives no line, and the
    // random id matches no account, so "orphan" is dropped.
    const QHash<QUuid, QString> errors{{c.id, "HTTP 500"}, {a.id, "<i>rejected</i>"}, {QUuid::createUuid(), "orphan"}};
    EXPECT_EQ(AIUsageView::accountErrors({a, b, c}, errors), QStringList({"Alpha: <i>rejected</i>", "Gamma: HTTP 500"}));
    EXPECT_TRUE(AIUsageView::accountErrors({}, errors).isEmpty());
}

TEST(AIUsageView, ConnectionRows) {
    ai::APIConnection c;
    c.pid = 812;
    c.processName = "node";
    c.host = "api.anthropic.com";
    c.provider = ai::APIProvider{"Anthropic", "sparkle", true};
    // The incoming rate has a fraction to drop and the outgoing one is negative, which is shown as
    // 0.
    c.processRateIn = 2500.9;
    c.processRateOut = -4;

    struct Case { qint64 sockets; const char* tail; };
    // The singular applies to exactly one socket; zero takes the plural.
    for (const Case& k : {Case{0, "0 sockets"}, Case{1, "1 socket"}, Case{2, "2 sockets"}}) {
        c.connectionCount = k.sockets;
        EXPECT_EQ(str(AIUsageView::connectionRow(c)["detail"]), QString("api.anthropic.com · pid 812 · ") + k.tail);
    }
    const QVariantMap row = AIUsageView::connectionRow(c);
    EXPECT_EQ(str(row["symbol"]), "sparkle");
    EXPECT_EQ(str(row["symbolTint"]), "purple");
    EXPECT_EQ(str(row["provider"]), "Anthropic");
    // Comparing with rateText pins the arrow and the cleaned-up number here, and leaves the unit
    // wording to that function.
    EXPECT_EQ(str(row["rateIn"]), "↓ " + AIUsageView::rateText(2500));
    EXPECT_EQ(str(row["rateOut"]), "↑ " + AIUsageView::rateText(0));

    // A known provider that isn't an AI service keeps its row but loses the purple tint.
    c.provider = ai::APIProvider{"GitHub", "chevron.left.forwardslash.chevron.right", false};
    EXPECT_EQ(str(AIUsageView::connectionRow(c)["symbolTint"]), "secondary");
    EXPECT_FALSE(AIUsageView::connectionRow(c)["providerAI"].toBool());
    // Without a provider the row falls back to a generic network symbol and an empty name.
    c.provider.reset();
    const QVariantMap unknown = AIUsageView::connectionRow(c);
    EXPECT_EQ(str(unknown["symbol"]), "network");
    EXPECT_EQ(str(unknown["provider"]), "");
}

TEST(AIUsageView, RateTextDropsTheFractionAndBadRates) {
    const QString zero = AIUsageView::rateText(0);
    EXPECT_TRUE(zero.endsWith("/s"));
    // Negative, NaN and infinite rates all read the same as 0.
    for (double bad : {-1.0, -1e300, std::nan(""), std::numeric_limits<double>::infinity()})
        EXPECT_EQ(AIUsageView::rateText(bad), zero) << bad;
    EXPECT_EQ(AIUsageView::rateText(999.99), AIUsageView::rateText(999));
    // Together with the line above, this shows that 999.99 is cut to 999 and not rounded up to
    // 1000.
    EXPECT_NE(AIUsageView::rateText(999.99), AIUsageView::rateText(1000));
    // 1e300 is finite but far beyond a 64-bit integer, so a direct conversion would be undefined;
    // some text must still come back.
    EXPECT_FALSE(AIUsageView::rateText(1e300).isEmpty());
}

TEST(AIUsageView, LocalServerRowHidesZeroSizes) {
    ai::LocalModelServer server{"Ollama", "http://127.0.0.1:11434", true, {}, 0};
    // A size of 0 gives an empty text instead of a zero figure, yet that model still has its row
    // and counts towards "2 loaded".
    server.loadedModels = {{"llama3.2:3b", 2019393189, std::nullopt}, {"tiny", 0, std::nullopt}};
    const QVariantMap row = AIUsageView::localServerRow(server);
    EXPECT_EQ(str(row["loaded"]), "2 loaded");
    const QVariantList models = row["models"].toList();
    ASSERT_EQ(models.size(), 2);
    EXPECT_FALSE(str(map(models[0])["size"]).isEmpty());
    EXPECT_EQ(str(map(models[1])["size"]), "");
}
