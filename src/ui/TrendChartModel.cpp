#include "ui/TrendChartModel.h"

#include "ui/SeriesPath.h"

#include <algorithm>

namespace kestrova::ui {

double TrendChartModel::yOf(double value) const {
    const double span = max_ - min_;
    if (!(span > 0)) return height();  // a flat domain draws everything on its floor
    return height() - (value - min_) / span * height();
}

QList<QPointF> TrendChartModel::points() const {
    const auto values = series_.shown().values;
    QList<QPointF> pts;
    for (qsizetype i = 0; i < values.size(); ++i)
        pts.append({SeriesPath::sampleX(i, values.size(), 0, width()), yOf(values[i])});
    return pts;
}

QString TrendChartModel::linePath() const { return SeriesPath::line(points(), SeriesCurve::straight).svg(); }

QString TrendChartModel::areaPath() const {
    // The area rises from zero, or from the floor of a domain that does not reach zero.
    const double base = yOf(std::clamp(0.0, std::min(min_, max_), std::max(min_, max_)));
    return SeriesPath::area(points(), base, SeriesCurve::straight).svg();
}

QStringList TrendChartModel::valueAxisLabels() const {
    QStringList out;
    for (int i = 0; i <= 4; ++i) out << QString::number(max_ - (max_ - min_) * i / 4.0, 'g', 4);
    return out;
}

QStringList TrendChartModel::sampleAxisLabels() const {
    if (series_.target().isEmpty()) return {};
    return {QStringLiteral("0"), QString::number(series_.target().size() - 1)};
}

} // namespace kestrova::ui
