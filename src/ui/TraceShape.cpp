/*
 * Maps samples to a shape in a rectangle: each value becomes a fraction of the ceiling, each
 * fraction a point, and the points a line or a closed area.
 */
#include "ui/TraceShape.h"

#include <algorithm>
#include <cmath>

namespace kestrova::ui {

double traceFraction(double v, double ceiling) {
    // The negated comparison also catches a NaN ceiling; otherwise 30 of 120 gives 0.25 and 150
    // gives 1.
    if (!std::isfinite(v) || !(v > 0) || !(ceiling > 0)) return 0;
    return std::min(1.0, v / ceiling);
}

QList<QPointF> tracePoints(const QList<double>& values, double ceiling, const QRectF& rect) {
    QList<QPointF> pts;
    for (qsizetype i = 0; i < values.size(); ++i)
        pts.append({SeriesPath::sampleX(i, values.size(), rect.left(), rect.width()),
                    rect.bottom() - traceFraction(values[i], ceiling) * rect.height()});
    return pts;
}

SeriesPath tracePath(const QList<double>& values, double ceiling, bool filled, const QRectF& rect) {
    if (values.size() < 2 || !(ceiling > 0)) return {};
    const auto pts = tracePoints(values, ceiling, rect);
    return filled ? SeriesPath::area(pts, rect.bottom(), SeriesCurve::horizontalTangents)
                  : SeriesPath::line(pts, SeriesCurve::horizontalTangents);
}

} // namespace kestrova::ui
