/*
 * Turns sensor and fan readings into texts, colours and fractions from 0 to 1, keeping no state.
 * Both tint functions choose through band(), so they share its thresholds and differ in the cool
 * colour alone. Fan values pass through finite() before any arithmetic or conversion to a whole
 * number.
 */
#include "hardware/SensorsFormat.h"

#include "core/Formatters.h"
#include "ui/Theme.h"

#include <algorithm>
#include <cmath>

namespace kestrova::hardware::sensorsformat {
namespace {

bool finite(const std::optional<double>& v) { return v && std::isfinite(*v); }

// A whole number of a finite speed, kept within what the text can hold.
long long whole(double rpm) { return static_cast<long long>(std::clamp(std::trunc(rpm), -1e15, 1e15)); }

} // namespace

Band band(double celsius) {
    // Tested from the top down: 84.9 is warm and 85 is hot. NaN fails both comparisons and ends as
    // cool.
    if (celsius >= 85) return Band::hot;
    if (celsius >= 60) return Band::warm;
    return Band::cool;
}

QColor rowTint(double celsius) {
    const auto& theme = ui::Theme::instance();
    switch (band(celsius)) {
    case Band::hot: return theme.red();
    case Band::warm: return theme.yellow();
    case Band::cool: break;
    }
    return theme.blue();
}

QColor peakTint(double celsius) {
    const auto& theme = ui::Theme::instance();
    switch (band(celsius)) {
    case Band::hot: return theme.red();
    case Band::warm: return theme.yellow();
    case Band::cool: break;
    }
    return theme.secondary();
}

// 100 × 0.85 is 85, the point where band() turns hot. The two are separate numbers, so changing
// one does not move the other.
bool emphasised(double celsius) { return celsius >= ceiling * redline; }

// 72 degrees fills 0.72 of the meter; anything above the ceiling stays at 1.
double meterFraction(double celsius) { return std::clamp(celsius / ceiling, 0.0, 1.0); }

std::optional<double> peakCelsius(const QList<core::SensorReading>& readings) {
    std::optional<double> peak;
    for (const auto& r : readings)
        if (!peak || r.value > *peak) peak = r.value;
    return peak;
}

QString peakText(const QList<core::SensorReading>& readings, const QString& unit) {
    const auto peak = peakCelsius(readings);
    return peak ? QStringLiteral("Peak ") + core::formatTemperature(*peak, unit) : QString();
}

QString fanTitle(const core::FanReading& fan) { return QStringLiteral("Fan ") + QString::number(fan.index + 1); }

QString fanSpeedText(const std::optional<double>& rpm) {
    if (!finite(rpm)) return QStringLiteral("No reading");
    // Catches negative speeds too, and keeps 0.6 from being cut down to "0 RPM".
    if (*rpm < 1) return QStringLiteral("Stopped");
    return QString::number(whole(*rpm)) + QStringLiteral(" RPM");
}

std::optional<double> fanGaugeFraction(const core::FanReading& fan) {
    // Requiring the maximum to be strictly greater keeps the divisor below above zero, so a fan
    // with equal limits gets no gauge.
    if (!finite(fan.actualRPM) || !finite(fan.minRPM) || !finite(fan.maxRPM) || !(*fan.maxRPM > *fan.minRPM))
        return std::nullopt;
    // At 3600 RPM between 1200 and 6000 this is 2400 / 4800 = 0.5. A stopped fan lies below its
    // minimum and clamps to 0.
    return std::clamp((*fan.actualRPM - *fan.minRPM) / (*fan.maxRPM - *fan.minRPM), 0.0, 1.0);
}

QString fanRangeText(const core::FanReading& fan) {
    if (!finite(fan.minRPM) || !finite(fan.maxRPM) || !(*fan.minRPM < *fan.maxRPM)) return {};
    return QStringLiteral("%1 \u2013 %2 RPM").arg(whole(*fan.minRPM)).arg(whole(*fan.maxRPM));
}

} // namespace kestrova::hardware::sensorsformat
