#pragma once

#include "core/FanReading.h"
#include "core/SensorReading.h"

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

namespace kestrova::hardware {

// The texts, colours and fractions of the sensors section. Thresholds always read degrees Celsius;
// only the texts follow the unit setting.
namespace sensorsformat {

inline constexpr double ceiling = 100;  // the temperature that fills a row's meter
inline constexpr double redline = 0.85; // the share of the ceiling from which a row is emphasised

enum class Band { cool, warm, hot }; // below 60, 60 to below 85, 85 and above
Band band(double celsius);
// Blue, yellow, red.
QColor rowTint(double celsius);
// Secondary, yellow, red.
QColor peakTint(double celsius);
bool emphasised(double celsius);
double meterFraction(double celsius);

// "Peak " and the highest reading in the unit; empty without readings.
QString peakText(const QList<core::SensorReading>& readings, const QString& unit);
std::optional<double> peakCelsius(const QList<core::SensorReading>& readings);

QString fanTitle(const core::FanReading& fan);
// "No reading" when absent or not finite, "Stopped" below 1, else the whole RPM.
QString fanSpeedText(const std::optional<double>& rpm);
// The dial's fraction when actual, minimum and maximum are present and the maximum is above the minimum.
std::optional<double> fanGaugeFraction(const core::FanReading& fan);
// "1200 – 6000 RPM" when both limits are present and the minimum is below the maximum; else empty.
QString fanRangeText(const core::FanReading& fan);

} // namespace sensorsformat
} // namespace kestrova::hardware
