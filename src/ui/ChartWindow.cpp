/*
 * Turns a chart's span and its recorded share into short English texts. Spans become seconds
 * first, then the largest unit that suits them; the QML singleton passes its calls on to the free
 * functions.
 */
#include "ui/ChartWindow.h"

#include <cmath>
#include <limits>

namespace kestrova::ui {

namespace {

// Halves away from zero, saturating so that absurd spans cannot overflow.
qint64 roundWhole(double v) {
    const double r = std::round(v);
    // The negated test also sends NaN to the maximum, and 9.0e18 lies just below the limit of
    // qint64, so the cast fits.
    if (!(r < 9.0e18)) return std::numeric_limits<qint64>::max();
    return static_cast<qint64>(r);
}

QString counted(qint64 n, const char* unit) {
    return QString::number(n) + QLatin1Char(' ') + QLatin1String(unit) + (n == 1 ? "" : "s");
}

} // namespace

QString chartWindowName(ChartWindow window) {
    switch (window) {
    case ChartWindow::live: return QStringLiteral("live");
    case ChartWindow::day: return QStringLiteral("day");
    case ChartWindow::week: return QStringLiteral("week");
    }
    return {};
}

std::optional<ChartWindow> chartWindowFromName(const QString& name) {
    for (auto w : {ChartWindow::live, ChartWindow::day, ChartWindow::week})
        if (chartWindowName(w) == name) return w;
    return std::nullopt;
}

QString chartWindowSpanLabel(ChartWindow window, int sampleCount, double refreshIntervalSeconds) {
    double span = 0;
    switch (window) {
    // Samples bound intervals, so 61 samples 3 seconds apart span 180 seconds, "Last 3 minutes".
    // Fewer than two span nothing and read "Last moment".
    case ChartWindow::live: span = sampleCount >= 2 ? refreshIntervalSeconds * (sampleCount - 1) : 0; break;
    case ChartWindow::day: span = 86'400; break;
    case ChartWindow::week: span = 604'800; break;
    }
    return QStringLiteral("Last ") + chartWindowDurationText(span);
}

QString chartWindowDurationText(double s) {
    if (std::isnan(s) || s < 1) return QStringLiteral("moment");
    if (s < 90) return counted(roundWhole(s), "second");
    // The rounded count picks the unit: 3570 seconds is 59.5 minutes, rounds to 60 and so reads "1
    // hour", never "60 minutes".
    if (const qint64 m = roundWhole(s / 60); m <= 59) return counted(m, "minute");
    if (const qint64 h = roundWhole(s / 3600); h <= 47) return counted(h, "hour");
    return counted(roundWhole(s / 86'400), "day");
}

std::optional<QString> chartWindowCoverageNote(double coverage) {
    if (std::isnan(coverage) || coverage >= 0.98) return std::nullopt;
    // A share of 0.004 rounds to 0 percent and reads as not recorded; zero and negative shares do
    // too.
    const qint64 p = coverage > 0 ? roundWhole(coverage * 100) : 0;
    if (p < 1) return QStringLiteral("not recorded yet");
    return QString::number(p) + QStringLiteral("% recorded");
}

QString ChartWindows::spanLabel(const QString& window, int sampleCount, double refreshIntervalSeconds) const {
    return chartWindowSpanLabel(chartWindowFromName(window).value_or(ChartWindow::live), sampleCount,
                                refreshIntervalSeconds);
}

} // namespace kestrova::ui
