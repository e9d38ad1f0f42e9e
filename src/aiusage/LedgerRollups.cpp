/*
 * Turns the ledger's tallies into the rows and totals it publishes. compute is the entry point:
 * every bucket becomes a row through fromCounts, which prices each model separately by costOf, and
 * the today, week, month and all-time figures are then read off the finished day rows. Sorting and
 * the cut to the latest days come last, because the totals have to see each day. Only the recent
 * turn count comes from the live records instead of the tallies.
 */
#include "aiusage/LedgerRollups.h"

#include "aiusage/ModelPricing.h"
#include "aiusage/Saturating.h"

#include <QSet>
#include <algorithm>

namespace kestrova::aiusage::rollups {

namespace {

std::int64_t totalTokens(const TokenRollup& row) {
    return saturatingAdd(saturatingAdd(row.input, row.output), saturatingAdd(row.cacheRead, row.cacheWrite));
}

bool costDescending(const TokenRollup& a, const TokenRollup& b) { return a.cost > b.cost; }

QString dayKeyOf(const QDate& date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

} // namespace

double costOf(const QString& model, const TokenCounts& c) {
    const auto price = ModelPricing::lookup(model);
    if (!price) return 0;
    const double in = price->inputPerMillion, out = price->outputPerMillion;
    const auto m = [](std::int64_t n) { return static_cast<double>(n) / 1'000'000.0; };
    // Cache tokens are priced from the input price: a read at 0.1, a 5m write at 1.25 and a 1h
    // write at 2 times it. At an input price of 4, a million tokens of each cost 0.40, 5 and 8
    // dollars.
    return m(c.input) * in + m(c.output) * out + m(c.cacheRead) * in * 0.1 + m(c.cacheWrite5m) * in * 1.25 +
           m(c.cacheWrite1h) * in * 2.0;
}

TokenRollup fromCounts(const QString& id, const QString& label, const QMap<QString, TokenCounts>& counts) {
    TokenRollup row;
    row.id = id;
    row.label = label;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const TokenCounts& c = it.value();
        row.input = saturatingAdd(row.input, c.input);
        row.output = saturatingAdd(row.output, c.output);
        row.cacheRead = saturatingAdd(row.cacheRead, c.cacheRead);
        row.cacheWrite = saturatingAdd(row.cacheWrite, saturatingAdd(c.cacheWrite5m, c.cacheWrite1h));
        row.turns = saturatingAdd(row.turns, c.turns);
        // Each model is priced on its own before summing, as one price can't fit a row that mixes
        // models; the map key must therefore be a model name. An unpriced model adds tokens and
        // turns but no cost.
        row.cost += costOf(it.key(), c);
        if (c.lastActivity && (!row.lastActivity || *c.lastActivity >= *row.lastActivity))
            row.lastActivity = c.lastActivity;
    }
    return row;
}

QList<TokenRollup> keyedRollups(const QMap<QString, QMap<QString, TokenCounts>>& tallies) {
    QList<TokenRollup> rows;
    rows.reserve(tallies.size());
    for (auto it = tallies.cbegin(); it != tallies.cend(); ++it) rows.append(fromCounts(it.key(), it.key(), it.value()));
    return rows;
}

QString projectLabel(const QString& project) {
    qsizetype end = project.size();
    while (end > 0 && project.at(end - 1) == u'/') --end;
    if (end == 0) return project.isEmpty() ? project : QStringLiteral("/");
    // For "/srv/app/" `end` stops at 8, the slash before it is at 4 and mid(5, 3) gives "app".
    // Without a slash lastIndexOf returns -1 and the whole text is the label.
    const qsizetype slash = project.lastIndexOf(u'/', end - 1);
    return project.mid(slash + 1, end - slash - 1);
}

QList<TokenRollup> projectRollups(const QMap<QString, QMap<QString, TokenCounts>>& tallies) {
    QList<TokenRollup> rows;
    rows.reserve(tallies.size());
    for (auto it = tallies.cbegin(); it != tallies.cend(); ++it)
        rows.append(fromCounts(it.key(), projectLabel(it.key()), it.value()));
    return rows;
}

std::int64_t recentTurns(const QList<TokenUsageRecord>& liveTail, const QDateTime& now) {
    const QDateTime since = now.addSecs(-recentSeconds), until = now.addSecs(clockSkewSeconds);
    return std::count_if(liveTail.cbegin(), liveTail.cend(),
                         [&](const TokenUsageRecord& r) { return r.timestamp >= since && r.timestamp <= until; });
}

LedgerRollups compute(const QMap<QString, TokenCounts>& byModel,
                      const QMap<QString, QMap<QString, TokenCounts>>& byDay,
                      const QMap<QString, QMap<QString, TokenCounts>>& byProject,
                      const QMap<QString, QMap<QString, TokenCounts>>& bySource,
                      const QList<TokenUsageRecord>& liveTail, const QDateTime& now) {
    LedgerRollups out;
    const QDate today = now.toLocalTime().date();
    const QString todayKey = dayKeyOf(today);
    QSet<QString> week;
    // Steps by calendar days rather than by subtracting hours, so a clock change can't skip or
    // double a key.
    for (int n = 0; n >= -6; --n) {
        const QDate d = today.addDays(n);
        if (d.isValid()) week.insert(dayKeyOf(d));
    }
    const QString monthPrefix = todayKey.left(7);

    for (auto it = byModel.cbegin(); it != byModel.cend(); ++it)
        out.byModel.append(fromCounts(it.key(), it.key(), {{it.key(), it.value()}}));
    out.byProject = projectRollups(byProject);
    out.bySource = keyedRollups(bySource);
    out.byDay = keyedRollups(byDay);

    // Everything here is summed from the day rows, so the totals reach back only as far as `byDay`
    // does.
    for (const TokenRollup& day : std::as_const(out.byDay)) {
        out.allTimeTurns = saturatingAdd(out.allTimeTurns, day.turns);
        out.allTimeCost += day.cost;
        if (day.id == todayKey) {
            out.todayCost = day.cost;
            out.todayTokens = totalTokens(day);
        }
        if (week.contains(day.id)) out.weekCost += day.cost;
        if (day.id.startsWith(monthPrefix)) out.monthCost += day.cost;
    }
    out.recentTurns = recentTurns(liveTail, now);

    std::stable_sort(out.byModel.begin(), out.byModel.end(), costDescending);
    std::stable_sort(out.byProject.begin(), out.byProject.end(), costDescending);
    std::stable_sort(out.bySource.begin(), out.bySource.end(), [](const TokenRollup& a, const TokenRollup& b) {
        if (a.cost != b.cost) return a.cost > b.cost;
        return totalTokens(a) > totalTokens(b);
    });
    std::stable_sort(out.byDay.begin(), out.byDay.end(),
                     [](const TokenRollup& a, const TokenRollup& b) { return a.id < b.id; });
    // The ascending sort just above puts the oldest days in front, so removing from the front
    // keeps the latest: of 45 rows, the first 15 go. The sums above already include them.
    if (out.byDay.size() > maxDayRows) out.byDay.remove(0, out.byDay.size() - maxDayRows);
    return out;
}

} // namespace kestrova::aiusage::rollups
