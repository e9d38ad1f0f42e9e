#pragma once

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <optional>

namespace kestrova::ui {

// Points of a sparkline over an area W by H: one value draws a flat line across the middle; the scale
// is 0...maxValue when given, else from min(0, smallest) to the largest; values out of range are not
// clamped (they fall outside the area).
QList<QPointF> sparklinePoints(const QList<double>& values, double width, double height,
                               std::optional<double> maxValue);
QPainterPath sparklineLine(const QList<QPointF>& points);
// The area under the line, down to the bottom edge; empty below two points.
QPainterPath sparklineArea(const QList<QPointF>& points, double height);

} // namespace kestrova::ui
