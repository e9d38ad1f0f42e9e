/*
 * Decides how benchmark scores, categories and progress are worded, coloured and scaled. Free
 * functions hold the rules on optional numbers, and the QML-facing methods convert their variants
 * and forward to them or pick a theme colour. An absent score is kept apart from a score of 0
 * throughout, because the two read differently on screen and aloud.
 */
#include "ui/arcade/ArcadeRules.h"

#include "ui/Theme.h"

#include <algorithm>
#include <cmath>

namespace kestrova::arcade {

double xpFill(double into, double span) {
    // Written as a negation so that a NaN span is refused along with 0 and negative ones, which
    // also rules out dividing by zero. 50 into a span of 200 gives 0.25.
    if (!(span >= 1) || !std::isfinite(into)) return 0;
    return std::clamp(into / span, 0.0, 1.0);
}

QString categoryTitle(const QString& c) {
    if (c == QLatin1String("cpu")) return QStringLiteral("Processor");
    if (c == QLatin1String("memory")) return QStringLiteral("Memory");
    if (c == QLatin1String("disk")) return QStringLiteral("Storage");
    if (c == QLatin1String("gpu")) return QStringLiteral("Graphics");
    // An unknown category is shown under its own key, while its symbol stays empty.
    return c;
}

QString categorySymbol(const QString& c) {
    if (c == QLatin1String("cpu")) return QStringLiteral("cpu");
    if (c == QLatin1String("memory")) return QStringLiteral("memorychip");
    if (c == QLatin1String("disk")) return QStringLiteral("internaldrive");
    if (c == QLatin1String("gpu")) return QStringLiteral("display");
    return {};
}

ScoreBand scoreBand(double score) {
    // The lower edge belongs to the higher band: 600 is already mid and 1400 already high.
    if (score < 600) return ScoreBand::low;
    if (score < 1400) return ScoreBand::mid;
    return ScoreBand::high;
}

double scoreFraction(std::optional<double> score) {
    if (!score || !std::isfinite(*score)) return 0;
    // A score of 2000 fills the bar: 500 gives 0.25, and 2500 stops at 1.
    return std::min(1.0, *score / 2000);
}

QString scoreText(std::optional<double> score) {
    // Rounds to a whole number, so 1234.6 reads "1235"; a measured 0 reads "0", and the dash is
    // kept for no score.
    return score ? QString::asprintf("%.0f", *score) : QStringLiteral("—");
}

QString spokenScore(std::optional<double> score, bool isLive) {
    // Without a score, the live flag alone decides the wording; with one, it only adds a suffix.
    if (!score) return isLive ? QStringLiteral("measuring now") : QStringLiteral("not measured");
    const QString points = QString::asprintf("%.0f points", *score);
    return isLive ? points + QStringLiteral(", measuring now") : points;
}

QString testCountText(int ran, int total) {
    // A full run needs no count and gives an empty text; 3 of 8 gives "3/8".
    if (ran >= total) return {};
    return QStringLiteral("%1/%2").arg(ran).arg(total);
}

namespace {
// Undefined, null and text that is not a number all count as no score.
std::optional<double> scoreOf(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}
QColor bandColor(double score) {
    const ui::Theme& theme = ui::Theme::instance();
    switch (scoreBand(score)) {
    case ScoreBand::low: return theme.orange();
    case ScoreBand::mid: return theme.cyan();
    case ScoreBand::high: return theme.green();
    }
    return theme.cyan();
}
QColor white(double opacity) { return QColor::fromRgbF(1, 1, 1, float(opacity)); }
} // namespace

QColor ArcadeRules::stateTint(const QVariant& score, bool isLive) const {
    // A score takes precedence over the live state, so a test still running shows its band colour
    // as soon as it has one. Orange for a live test applies only before that.
    if (const auto s = scoreOf(score)) return bandColor(*s);
    return isLive ? ui::Theme::instance().orange() : white(0.38);
}

QColor ArcadeRules::scoreTint(const QVariant& score) const {
    if (const auto s = scoreOf(score)) return bandColor(*s);
    // Brighter than the 0.38 white used for an idle state without a score.
    return white(0.66);
}

// Qualified because the unqualified name would resolve to this member, which hides the free
// function.
double ArcadeRules::scoreFraction(const QVariant& score) const { return arcade::scoreFraction(scoreOf(score)); }
QString ArcadeRules::scoreText(const QVariant& score) const { return arcade::scoreText(scoreOf(score)); }
QString ArcadeRules::spokenScore(const QVariant& score, bool isLive) const {
    return arcade::spokenScore(scoreOf(score), isLive);
}

} // namespace kestrova::arcade
