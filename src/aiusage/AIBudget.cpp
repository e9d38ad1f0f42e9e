/*
 * Judges the daily and monthly limits separately against the warning fraction, then returns the
 * more severe breach, or none.
 */
#include "aiusage/AIBudget.h"

#include <algorithm>

namespace kestrova::aiusage {

QString AIBudget::rawValue(Period period) {
    return period == Period::day ? QStringLiteral("day") : QStringLiteral("month");
}

std::optional<AIBudget::Breach> AIBudget::breach(double todaySpend, double monthSpend) const {
    const double fraction = std::clamp(warnFraction, 0.1, 0.99);
    auto candidate = [fraction](Period period, double spent, double limit) -> std::optional<Breach> {
        // The negated comparisons also reject NaN, which fails every ordered test.
        if (!(limit > 0) || !(spent >= fraction * limit)) return std::nullopt;
        return Breach{period, spent, limit, spent >= limit};
    };
    const auto day = candidate(Period::day, todaySpend, dailyLimit);
    const auto month = candidate(Period::month, monthSpend, monthlyLimit);
    if (!day) return month;
    if (!month) return day;
    if (day->isOver != month->isOver) return day->isOver ? day : month;
    // Compares shares of the limits, not amounts: 9 of 10 beats 85 of 100. Equal shares give the
    // day.
    return month->spent / month->limit > day->spent / day->limit ? month : day;
}

} // namespace kestrova::aiusage
