/*
 * Scales a list of values into points over a width and height, then joins those points into an
 * open line or a closed area.
 */
#include "ui/SparklineGeometry.h"

#include <algorithm>

namespace kestrova::ui {

QList<QPointF> sparklinePoints(const QList<double>& values, double width, double height,
                               std::optional<double> maxValue) {
    const auto n = values.size();
    if (n == 0) return {};
    if (n == 1) return {QPointF(0, height * 0.5), QPointF(width, height * 0.5)};
    double lo = 0, hi = 0;
    if (maxValue) {
        hi = *maxValue;
    } else {
        hi = *std::max_element(values.begin(), values.end());
        // Taking 0 into the minimum keeps the baseline at zero for positive values and lowers it
        // for negative ones.
        lo = std::min(0.0, *std::min_element(values.begin(), values.end()));
    }
    QList<QPointF> points;
    points.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        const double x = i * width / (n - 1);
        // With values 2 and 4 in a height of 20, y is 10 and 0. Without a range, as when the
        // values are all zero, the line runs through the middle.
        const double y = hi > lo ? height * (1 - (values[i] - lo) / (hi - lo)) : height * 0.5;
        points.append({x, y});
    }
    return points;
}

QPainterPath sparklineLine(const QList<QPointF>& points) {
    QPainterPath p;
    if (points.isEmpty()) return p;
    p.moveTo(points.front());
    for (qsizetype i = 1; i < points.size(); ++i) p.lineTo(points[i]);
    return p;
}

QPainterPath sparklineArea(const QList<QPointF>& points, double height) {
    QPainterPath p;
    if (points.size() < 2) return p;
    // Starts on the bottom edge below the first point, so closing the subpath runs back along that
    // edge.
    p.moveTo(points.front().x(), height);
    for (const QPointF& pt : points) p.lineTo(pt);
    p.lineTo(points.back().x(), height);
    p.closeSubpath();
    return p;
}

} // namespace kestrova::ui
