#pragma once

#include "ui/SeriesPath.h"

#include <QList>
#include <QRectF>

namespace kestrova::ui {

// Height fraction of a live sample: finite positive values against the ceiling, capped at the top edge;
// zero, negative and broken values on the floor.
double traceFraction(double value, double ceiling);
// The points of a series in a rectangle, the first on the left edge and the newest on the right.
QList<QPointF> tracePoints(const QList<double>& values, double ceiling, const QRectF& rect);
// The smooth curve of a live series, or the area under it (closed along the bottom edge); empty with
// fewer than two values or without a positive ceiling.
SeriesPath tracePath(const QList<double>& values, double ceiling, bool filled, const QRectF& rect);

} // namespace kestrova::ui
