/*
 * Scales both rate series to one shared range and turns their values into SVG lines. The range
 * comes from the targets, not from the values shown midway through a morph.
 */
#include "ui/NetworkThroughputChartModel.h"

#include "ui/SeriesPath.h"

#include <algorithm>
#include <cmath>

namespace kestrova::ui {

double NetworkThroughputChartModel::top() const {
    double peak = 0;
    bool any = false;
    for (const auto* series : {&download_, &upload_})
        for (double v : series->target())
            if (std::isfinite(v)) {
                peak = any ? std::max(peak, v) : v;
                any = true;
            }
    // A peak of 100 gives 115; a peak of 0.5 gives 1, so the path's division never meets zero.
    return any ? std::max(1.0, 1.15 * peak) : 1.0;
}

QString NetworkThroughputChartModel::pathOf(const QList<double>& values) const {
    const double t = top();
    QList<QPointF> pts;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const double v = std::isfinite(values[i]) ? values[i] : 0;
        pts.append({SeriesPath::sampleX(i, values.size(), 0, width()), height() - v / t * height()});
    }
    return SeriesPath::line(pts, SeriesCurve::straight).svg();
}

} // namespace kestrova::ui
