/*
 * Derives what the ribbon draws from two morphing series and one shared ceiling. The paths and the
 * marker read the lists as they stand mid-morph. The ceiling, the size checks and the spoken text
 * read the target lists, so scale and words settle at once while the shape still moves.
 */
#include "ui/TraceRibbonModel.h"

#include "core/TrendDirection.h"
#include "ui/TraceShape.h"

#include <QRectF>
#include <QVariantMap>
#include <algorithm>

namespace kestrova::ui {

double TraceRibbonModel::effectiveCeiling() const {
    if (ceilingGiven()) return ceiling_;
    // Starting at 1 keeps later divisions away from zero: samples 0.2 and 0.4 give 1, samples 3
    // and 8 give 8.
    double top = 1;
    for (double v : values_.target())
        if (v > top) top = v;  // a NaN never wins this comparison
    return top;
}

QString TraceRibbonModel::areaPath() const {
    if (values_.target().size() < 2) return {};
    return tracePath(displayedValues().values, effectiveCeiling(), true, QRectF(0, 0, width(), height())).svg();
}

QString TraceRibbonModel::curvePath() const {
    if (values_.target().size() < 2) return {};
    return tracePath(displayedValues().values, effectiveCeiling(), false, QRectF(0, 0, width(), height())).svg();
}

QString TraceRibbonModel::bandPath() const {
    if (!showBand()) return {};
    return tracePath(displayedBand().values, effectiveCeiling(), true, QRectF(0, 0, width(), height())).svg();
}

double TraceRibbonModel::markerY() const {
    const auto shown = displayedValues().values;
    const double newest = shown.isEmpty() ? 0 : shown.last();
    return height() * (1 - traceFraction(newest, effectiveCeiling()));
}

QList<double> TraceRibbonModel::guideYs() const {
    const double c = effectiveCeiling();
    QList<double> out;
    for (const auto& g : guides_) {
        // A guide is a map with a value entry or a bare number; at ceiling 50 and height 100, 20
        // lies at y 60.
        const double v = g.canConvert<QVariantMap>() ? g.toMap().value(QStringLiteral("value")).toDouble() : g.toDouble();
        out.append(height() * (1 - std::min(1.0, std::max(0.0, v) / c)));
    }
    return out;
}

QString TraceRibbonModel::accessibleValue() const {
    const auto& v = values_.target();
    if (v.size() < 2) return placeholder_;
    const auto word = QString::fromLatin1(core::trendWord(
        core::trendDirection(std::span<const double>(v.data(), v.size()), effectiveCeiling())));
    const double newest = v.last();
    if (!ceilingGiven() || !std::isfinite(newest)) return word;
    // Clamped like the drawing: 60 against a ceiling of 50 reads 100.0%.
    const double p = (newest <= 0 ? 0 : std::min(newest, ceiling_)) / ceiling_ * 100;
    return QString::asprintf("%.1f%%, ", p) + word;
}

} // namespace kestrova::ui
