#pragma once

#include <QLineF>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <optional>
#include <vector>

// Geometry of the heads-up-display shapes and the rules of the dial gauge and the cell meter. Angles are
// degrees from 3 o'clock growing clockwise on screen; every dial starts at 135 and sweeps 270.
namespace kestrova::ui {

inline constexpr double kDialStart = 135;
inline constexpr double kDialSweep = 270;

QPainterPath hudBrackets(const QRectF& rect, double arm, double inset);
QPainterPath hudGrid(const QRectF& rect, double spacing);

// An arc about the rectangle's centre with radius half its shorter side.
struct ArcGeometry {
    double cx, cy, radius, start, sweep;
};
// Empty for a fraction that is not finite or not above 0; the sweep is capped at the full sweep.
std::optional<ArcGeometry> dialArc(const QRectF& rect, double fraction, double start, double sweep);
// count + 1 ticks, long at every fifth.
std::vector<QLineF> dialTicks(const QRectF& rect, double start, double sweep, int count, double longLength,
                              double shortLength);
QLineF dialMark(const QRectF& rect, double fraction, double start, double sweep, double depth);

// The gauge's value colour: its tint, or, with a redline, yellow from 60 % and red from 85 %.
enum class GaugeBand { tint, yellow, red };
GaugeBand gaugeBand(double fraction, bool hasRedline);
// The arc of the red zone, from the redline's angle to the end of the dial; absent without a redline
// or with one at 1 or above.
std::optional<double> redZoneFraction(std::optional<double> redline);
// The peak mark shows only while the value is below the peak.
bool gaugeShowsPeak(double safeValue, std::optional<double> peak);
// "42.0%": what assistive technology reads for the gauge.
QString gaugeAccessibleValue(double fraction);

// Width of a cell meter's bar in a cell W wide; a positive fraction is never narrower than 2 points.
double cellMeterWidth(double fraction, double width);

} // namespace kestrova::ui
