/*
 * Turns a list of readings with gaps into paths, dots, guide positions and a text summary.
 * setBuckets() converts the QML list once into values_, which the getters read. The layout isn't
 * cached: areaPath, linePath, dots and guideYs each rebuild it from the current size, ceiling and
 * guides.
 */
#include "ui/HistoryTraceModel.h"

#include <QVariantMap>
#include <algorithm>
#include <cmath>

namespace kestrova::ui {

double historyTraceFraction(double v, double ceiling) {
    // Written as a negation so that NaN also lands on the floor.
    if (!(v > 0)) return 0;
    return ceiling > 1 ? std::min(1.0, v / ceiling) : std::min(1.0, v);
}

QList<QList<QPointF>> historyTraceRuns(const std::vector<std::optional<double>>& buckets) {
    QList<QList<QPointF>> runs;
    QList<QPointF> run;
    for (std::size_t i = 0; i < buckets.size(); ++i) {
        if (buckets[i] && std::isfinite(*buckets[i])) {
            // The slot number is kept as x, so 5, gap, 7, 8 gives the runs (0, 5) and (2, 7), (3,
            // 8).
            run.append({static_cast<double>(i), *buckets[i]});
        } else if (!run.isEmpty()) {
            runs.append(run);
            run.clear();
        }
    }
    if (!run.isEmpty()) runs.append(run);
    return runs;
}

HistoryTraceLayout layoutHistoryTrace(const std::vector<std::optional<double>>& buckets, double ceiling,
                                      const QList<double>& guides, QSizeF size) {
    const double w = size.width(), h = size.height();
    const auto n = static_cast<qsizetype>(buckets.size());
    // Screen y grows downwards: 25 under a ceiling of 100 in a height of 80 gives 80 - 20 = 60.
    const auto yOf = [&](double v) { return h - historyTraceFraction(v, ceiling) * h; };

    HistoryTraceLayout out;
    for (const auto& run : historyTraceRuns(buckets)) {
        QList<QPointF> pts;
        // n counts all buckets, gaps included, so every run shares one horizontal scale.
        for (const auto& p : run) pts.append({SeriesPath::sampleX(qsizetype(p.x()), n, 0, w), yOf(p.y())});
        if (pts.size() == 1) {
            out.dots.append(pts.first());
        } else {
            out.area.append(SeriesPath::area(pts, h, SeriesCurve::straight));
            out.line.append(SeriesPath::line(pts, SeriesCurve::straight));
        }
    }
    for (double g : guides) out.guideYs.append(yOf(g));
    return out;
}

QString historyTraceAccessibleValue(const std::vector<std::optional<double>>& buckets, const QString& placeholder) {
    double sum = 0, peak = 0;
    int count = 0;
    for (const auto& b : buckets) {
        if (!b || !std::isfinite(*b)) continue;  // a broken reading is no figure to average
        // The first reading seeds the peak; starting from 0 would hide that all readings are
        // negative.
        peak = count == 0 ? *b : std::max(peak, *b);
        sum += *b;
        ++count;
    }
    if (count == 0) return placeholder;
    return QString::asprintf("average %.1f%%, peak %.1f%%", sum / count, peak);
}

void HistoryTraceModel::setBuckets(const QVariantList& v) {
    if (v == buckets_) return;
    buckets_ = v;
    values_.clear();
    for (const auto& b : v) {
        bool ok = false;
        const double d = b.toDouble(&ok);
        // An entry that is null or no number becomes a gap but keeps its slot, so later buckets
        // don't shift.
        values_.push_back(b.isValid() && !b.isNull() && ok ? std::optional<double>(d) : std::nullopt);
    }
    emit changed();
}

HistoryTraceLayout HistoryTraceModel::layout() const {
    QList<double> guides;
    // An object without a `value` reads as 0, which puts its guide on the floor.
    for (const auto& g : guides_)
        guides.append(g.canConvert<QVariantMap>() ? g.toMap().value(QStringLiteral("value")).toDouble() : g.toDouble());
    return layoutHistoryTrace(values_, ceiling_, guides, QSizeF(width_, height_));
}

QVariantList HistoryTraceModel::dots() const {
    QVariantList out;
    for (const auto& p : layout().dots) out.append(p);
    return out;
}

bool HistoryTraceModel::hasValues() const {
    // The same finite test as in historyTraceRuns(), so this is true exactly when there is a run
    // to draw.
    return std::any_of(values_.begin(), values_.end(), [](const auto& b) { return b && std::isfinite(*b); });
}

} // namespace kestrova::ui
