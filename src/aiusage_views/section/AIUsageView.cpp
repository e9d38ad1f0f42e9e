/*
 * Turns the published values of the token ledger, the provider snapshots, the connection watcher
 * and the local model servers into maps and lists of finished text, symbol and tint names and 0 to
 * 1 fractions that a view can draw directly. Nothing is remembered between calls, so each result
 * depends on its arguments and, for relative times, on when it is asked for. The chart is built in
 * two calls, bars and cost marks, which agree only when the marks are given the largest cost of
 * the same days, since both scale through the one axis top. Token sums go through saturating
 * addition, and the chart and rate helpers replace unusable numbers before they scale or convert
 * them.
 */
#include "aiusage_views/section/AIUsageView.h"

#include "aiusage/Saturating.h"
#include "core/Formatters.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrova::aiusage_views {
namespace {

using aiusage::saturatingAdd;
using core::formatCount;
using core::formatMoney;

// The one place where the keys of a tile are spelled, so the tiles of the summary cannot differ in
// shape. A key renamed here must be renamed in whatever reads the tile.
QVariantMap tile(const QString& title, const QString& value, const QString& detail, const QString& symbol,
                 const QString& tint) {
    return {{QStringLiteral("title"), title}, {QStringLiteral("value"), value}, {QStringLiteral("detail"), detail},
            {QStringLiteral("symbol"), symbol}, {QStringLiteral("tint"), tint}};
}

// Cache reads and writes count as tokens here, so a row's total can be far above its input plus
// output. The sums avoid a plain +, because signed overflow is undefined in C++.
std::int64_t tokensOf(const aiusage::TokenRollup& row) {
    return saturatingAdd(saturatingAdd(row.input, row.output), saturatingAdd(row.cacheRead, row.cacheWrite));
}

// The same four-part total for a provider's model, whose fields carry other names. Keep both
// overloads counting the same parts, or ledger rows and provider rows stop being comparable.
std::int64_t tokensOf(const aiusage::ProviderModelUsage& m) {
    return saturatingAdd(saturatingAdd(m.inputTokens, m.outputTokens),
                         saturatingAdd(m.cacheReadTokens, m.cacheWriteTokens));
}

// Every position whose remainder by this is 0 carries a day mark.
qsizetype markStep(qsizetype n) {
    // Also covers an empty list: the result is never 0, which the callers rely on, as one takes a
    // remainder by it and the other advances its loop by it.
    if (n <= 8) return 1;
    // Rounding up keeps the marks to eight at most. Nine days give ceil(1.125) = 2 and marks at 0,
    // 2, 4, 6 and 8; thirty days give ceil(3.75) = 4 and eight marks, from 0 to 28.
    return std::max<qsizetype>(1, static_cast<qsizetype>(std::ceil(static_cast<double>(n) * 0.125)));
}

} // namespace

QVariantList AIUsageView::summaryTiles(const aiusage::LedgerRollups& r) {
    // This one test picks the value, detail and tint of the last tile, so they always change
    // together. The five minutes named there are only wording; the window itself is set by whoever
    // fills recentTurns.
    const bool idle = r.recentTurns < 1;
    return {
        tile(QStringLiteral("Today"), formatMoney(r.todayCost), formatCount(r.todayTokens) + QStringLiteral(" tokens"),
             QStringLiteral("calendar"), QStringLiteral("blue")),
        tile(QStringLiteral("Last 7 days"), formatMoney(r.weekCost), QStringLiteral("rolling week"),
             QStringLiteral("calendar.badge.clock"), QStringLiteral("purple")),
        tile(QStringLiteral("All time"), formatMoney(r.allTimeCost),
             QString::number(r.allTimeTurns) + QStringLiteral(" turns on record"), QStringLiteral("sum"),
             QStringLiteral("indigo")),
        tile(QStringLiteral("Live"), idle ? QStringLiteral("Idle") : QString::number(r.recentTurns) + QStringLiteral(" turns"),
             idle ? QStringLiteral("no agent activity") : QStringLiteral("in the last 5 minutes"),
             QStringLiteral("dot.radiowaves.left.and.right"), idle ? QStringLiteral("secondary") : QStringLiteral("green")),
    };
}

QStringList AIUsageView::chartDayLabels(const QStringList& labels) {
    // The same step as in dailyBars, so for equally many days the labels returned here belong to
    // the bars that carry axis text.
    const qsizetype step = markStep(labels.size());
    QStringList out;
    for (qsizetype i = 0; i < labels.size(); i += step) out.append(labels.at(i));
    return out;
}

QString AIUsageView::axisText(const QString& label) {
    // "2025-03-09" becomes "03-09"; a label of five characters or fewer is kept whole.
    return label.size() <= 5 ? label : label.right(5);
}

QVariantList AIUsageView::dailyBars(const QList<aiusage::TokenRollup>& byDay) {
    // Starting at 0 means negative costs cannot lower the scale, and a NaN is passed over because
    // it never compares as larger.
    double largest = 0;
    for (const auto& day : byDay) largest = std::max(largest, day.cost);
    const double top = costAxisTop(largest);
    const qsizetype step = markStep(byDay.size());
    QVariantList bars;
    for (qsizetype i = 0; i < byDay.size(); ++i) {
        const auto& day = byDay.at(i);
        const bool mark = i % step == 0;
        // An infinite or NaN cost is drawn as 0 and a negative one is raised to 0, so the height
        // below cannot leave the range 0 to 1. An infinite cost also makes the axis top fall back
        // to 1, and then the cap at 1.0 holds back days that cost more than that.
        const double cost = std::isfinite(day.cost) ? std::max(0.0, day.cost) : 0.0;
        bars.append(QVariantMap{{QStringLiteral("id"), day.id},
                                {QStringLiteral("label"), day.label},
                                {QStringLiteral("cost"), cost},
                                {QStringLiteral("height"), top > 0 ? std::min(1.0, cost / top) : 0.0},
                                {QStringLiteral("axis"), mark ? axisText(day.label) : QString()}});
    }
    return bars;
}

namespace {

// The axis's step: 1, 2, 2.5 or 5 times a power of ten, the smallest of them that four steps reach the
// largest cost with.
double costAxisStep(double largestCost) {
    // The argument must be finite and above 0, which costAxisTop checks, because the logarithm
    // needs it. For 7.3 the raw step is 1.825 and the power 1, so the step is 2 and the axis ends
    // at 8; for 9 the raw step is 2.25, giving 2.5 and an end at 10.
    const double raw = largestCost / 4;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double f : {1.0, 2.0, 2.5, 5.0})
        if (raw <= f * power) return f * power;
    // Reached when the raw step is more than five times the power. For 0.03 it is 0.0075 with a
    // power of 0.001, so the step becomes 0.01 and the axis ends at 0.04.
    return 10 * power;
}

// A mark's amount, with as many decimals as the step needs: the money format's four stop at $0.0001.
QString markText(double value, double step) {
    // Zero takes the money format even on a very fine axis, so the decimals below are worked out
    // only for the marks above it.
    if (value == 0 || step >= 0.0001) return formatMoney(value);
    int decimals = 4;
    // Adds decimals until the step is a whole number of the last place, up to ten. A step of
    // 0.000025 scales to 0.25, 2.5 and then 25, so six decimals are used and the marks read
    // $0.000025, $0.000050 and so on. The small tolerance absorbs binary rounding, which would
    // otherwise keep an exact step from looking whole.
    while (decimals < 10 && std::abs(std::round(step * std::pow(10.0, decimals)) - step * std::pow(10.0, decimals)) > 1e-6)
        ++decimals;
    return QStringLiteral("$") + QString::number(value, 'f', decimals);
}

} // namespace

double AIUsageView::costAxisTop(double largestCost) {
    // With nothing to scale by, the axis runs to 1 in steps of 0.25, so a chart without costs
    // still has marks and dailyBars has a divisor.
    if (!std::isfinite(largestCost) || largestCost <= 0) return 1;
    // Four whole steps, so each mark is a round amount.
    return 4 * costAxisStep(largestCost);
}

QVariantList AIUsageView::costMarks(double largestCost) {
    // Pass the largest daily cost as dailyBars finds it; any other value puts the marks on a
    // different scale from the bars.
    const double top = costAxisTop(largestCost);
    const double step = top / 4;
    QVariantList marks;
    const int steps = 4;
    // Both ends are included, so four steps make five marks. For a largest cost of 7.3 they stand
    // at 0, 2, 4, 6 and 8, with heights 0, 0.25, 0.5, 0.75 and 1.
    for (int i = 0; i <= steps; ++i) {
        const double value = step * i;
        marks.append(QVariantMap{{QStringLiteral("value"), value},
                                 {QStringLiteral("text"), markText(value, step)},
                                 {QStringLiteral("height"), static_cast<double>(i) / steps}});
    }
    return marks;
}

QVariantMap AIUsageView::rollupRow(const aiusage::TokenRollup& row, double largestCost) {
    // A cost of 3 against a largest of 12 fills 0.25 of the bar. Testing both numbers first avoids
    // a division by zero and leaves free or negative rows without a bar.
    const double share = largestCost > 0 && row.cost > 0 ? std::min(1.0, row.cost / largestCost) : 0.0;
    return {
        {QStringLiteral("id"), row.id},
        {QStringLiteral("label"), row.label},
        {QStringLiteral("cost"), formatMoney(row.cost)},
        {QStringLiteral("bar"), share},
        {QStringLiteral("detail"), formatCount(tokensOf(row)) + QStringLiteral(" tokens · ") + QString::number(row.turns) +
                                       QStringLiteral(" turns · ") + formatCount(row.cacheRead) + QStringLiteral(" cached")},
        {QStringLiteral("tooltip"), QStringLiteral("Input ") + formatCount(row.input) + QStringLiteral(" · Output ") +
                                        formatCount(row.output) + QStringLiteral(" · Cache read ") + formatCount(row.cacheRead) +
                                        QStringLiteral(" · Cache write ") + formatCount(row.cacheWrite)},
    };
}

QVariantMap AIUsageView::rollupList(const QList<aiusage::TokenRollup>& rows, int limit) {
    // A negative limit counts as 0, and a limit beyond the end shows every row.
    const qsizetype shown = std::min<qsizetype>(rows.size(), std::max(0, limit));
    // Only the shown rows set the scale, so a costlier row past the limit does not shorten the
    // bars. The rows are taken in the order given; nothing is sorted here.
    double largest = shown > 0 ? -std::numeric_limits<double>::infinity() : 1;
    for (qsizetype i = 0; i < shown; ++i) largest = std::max(largest, rows.at(i).cost);
    QVariantList out;
    for (qsizetype i = 0; i < shown; ++i) out.append(rollupRow(rows.at(i), largest));
    // Nine rows with a limit of 6 give "+ 3 more". The empty flag looks at all rows, not the shown
    // ones, so a limit of 0 on a filled list is not reported as empty.
    const qsizetype rest = rows.size() - shown;
    return {{QStringLiteral("rows"), out},
            {QStringLiteral("more"), rest > 0 ? QStringLiteral("+ %1 more").arg(rest) : QString()},
            {QStringLiteral("empty"), rows.isEmpty()}};
}

QVariantList AIUsageView::rollupCards(const aiusage::LedgerRollups& rollups) {
    auto card = [](const QString& title, const QString& symbol, const QList<aiusage::TokenRollup>& rows) {
        return QVariantMap{{QStringLiteral("title"), title},
                           {QStringLiteral("symbol"), symbol},
                           {QStringLiteral("list"), rollupList(rows)}};
    };
    QVariantList cards{card(QStringLiteral("By model"), QStringLiteral("cpu"), rollups.byModel),
                       card(QStringLiteral("By project"), QStringLiteral("folder"), rollups.byProject)};
    // With a single source the card would hold just one row, so it is left out; callers must not
    // count on three cards.
    if (rollups.bySource.size() >= 2)
        cards.append(card(QStringLiteral("By agent"), QStringLiteral("sparkles"), rollups.bySource));
    return cards;
}

QVariantMap AIUsageView::providerBlock(const aiusage::ProviderUsageSnapshot& snapshot) {
    // The total covers every model, while the list below stops at providerModelLimit, so the
    // figures shown may add up to less than the total.
    double billed = 0;
    for (const auto& m : snapshot.byModel) billed += m.cost;
    QVariantList models;
    for (qsizetype i = 0; i < std::min<qsizetype>(snapshot.byModel.size(), providerModelLimit); ++i) {
        const auto& m = snapshot.byModel.at(i);
        models.append(QVariantMap{{QStringLiteral("model"), m.model},
                                  {QStringLiteral("figures"), formatCount(tokensOf(m)) + QStringLiteral(" · ") + formatMoney(m.cost)}});
    }
    const std::int64_t unpriced = snapshot.unpricedTokens();
    // Any kind other than openai gets the "sparkle" symbol, so a newly added provider kind falls
    // there without a compile error.
    return {
        {QStringLiteral("id"), snapshot.accountID.toString(QUuid::WithoutBraces)},
        {QStringLiteral("name"), snapshot.accountName},
        {QStringLiteral("symbol"),
         snapshot.kind == aiusage::ProviderKind::openai ? QStringLiteral("brain") : QStringLiteral("sparkle")},
        {QStringLiteral("total"), formatMoney(billed)},
        {QStringLiteral("summary"), formatCount(snapshot.totalTokens()) + QStringLiteral(" tokens · synced ") +
                                        core::formatRelativeTime(snapshot.fetchedAt)},
        {QStringLiteral("models"), models},
        {QStringLiteral("unpriced"),
         unpriced > 0 ? formatCount(unpriced) +
                            QStringLiteral(" tokens are on models Kestrova has no rate card for — counted, but not costed.")
                      : QString()},
    };
}

QStringList AIUsageView::accountErrors(const QList<aiusage::ProviderAccount>& accounts,
                                       const QHash<QUuid, QString>& errors) {
    QStringList out;
    // Walking the accounts rather than the hash gives a steady order, as QHash has none, and drops
    // errors whose account is no longer in the list.
    for (const auto& account : accounts) {
        const auto found = errors.constFind(account.id);
        if (found != errors.constEnd()) out.append(account.name + QStringLiteral(": ") + *found);
    }
    return out;
}

QString AIUsageView::rateText(double bytesPerSecond) {
    // Infinity reads as 0 too, not as a huge rate. Fractions are cut, not rounded: 1536.9 becomes
    // 1536, and anything below 1 becomes 0.
    double whole = std::isfinite(bytesPerSecond) && bytesPerSecond > 0 ? std::floor(bytesPerSecond) : 0.0;
    // Kept below 2^63 so the conversion is defined; the formatter clamps there too.
    whole = std::min(whole, 9.0e18);
    return core::formatBytes(static_cast<quint64>(whole)) + QStringLiteral("/s");
}

QString AIUsageView::socketText(qint64 count) {
    return QString::number(count) + (count == 1 ? QStringLiteral(" socket") : QStringLiteral(" sockets"));
}

QVariantMap AIUsageView::connectionRow(const aiusage::APIConnection& c) {
    const bool known = c.provider.has_value();
    // The test of known must come first: reading through an empty optional is undefined, and &&
    // stops before it.
    const bool ai = known && c.provider->isAI;
    return {
        {QStringLiteral("id"), c.id()},
        {QStringLiteral("symbol"), known ? c.provider->symbol : QStringLiteral("network")},
        {QStringLiteral("symbolTint"), ai ? QStringLiteral("purple") : QStringLiteral("secondary")},
        {QStringLiteral("processName"), c.processName},
        {QStringLiteral("provider"), known ? c.provider->name : QString()},
        {QStringLiteral("providerAI"), ai},
        {QStringLiteral("detail"), c.host + QStringLiteral(" · pid ") + QString::number(c.pid) + QStringLiteral(" · ") +
                                       socketText(c.connectionCount)},
        {QStringLiteral("rateIn"), QStringLiteral("↓ ") + rateText(c.processRateIn)},
        {QStringLiteral("rateOut"), QStringLiteral("↑ ") + rateText(c.processRateOut)},
    };
}

QVariantMap AIUsageView::localServerRow(const aiusage::LocalModelServer& server) {
    QVariantList models;
    // Models keep the server's order, and one without a positive size gets an empty text in place
    // of a zero size.
    for (const auto& m : server.loadedModels)
        models.append(QVariantMap{{QStringLiteral("name"), m.name},
                                  {QStringLiteral("size"), m.sizeBytes > 0 ? core::formatBytes(m.sizeBytes) : QString()}});
    return {{QStringLiteral("name"), server.name},
            {QStringLiteral("endpoint"), server.endpoint},
            {QStringLiteral("loaded"), QString::number(server.loadedModels.size()) + QStringLiteral(" loaded")},
            {QStringLiteral("models"), models}};
}

const QString& AIUsageView::provenanceText() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The price factors are plain words here, not read from the rates in use, so a change
    // to the pricing needs a matching change to this text.
    static const QString text = QStringLiteral(
        "Token counts are read from the transcripts agents write locally, so they are exact rather than sampled. "
        "Which folders get read is up to you — see Settings → AI Usage. Costs are an estimate at published list "
        "prices — cache reads at 0.1× input, 5-minute cache writes at 1.25×, 1-hour writes at 2× — and will not "
        "match a subscription plan or a batch-discounted bill. Models outside the Claude family have no rate card "
        "here, so their tokens are counted but not costed.\n\n"
        "Kestrova never inspects API payloads. Connection rows come from socket metadata and per-process byte "
        "counters only; the traffic itself is TLS-encrypted and stays that way.");
    return text;
}

const QString& AIUsageView::rateTooltip() {
    // The network monitor sums the kernel's per-socket counters per process; the watcher attaches that
    // whole-process figure to each of the process's hosts.
    static const QString text = QStringLiteral(
        "Rates are for the whole process — the sum over all its TCP sockets from the kernel's socket statistics, "
        "so its other connections count too.");
    return text;
}

} // namespace kestrova::aiusage_views
