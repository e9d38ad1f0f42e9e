#include "ui/TraceRibbonModel.h"

#include "tracer/trend/TrendDirection.h"
#include "ui/TraceShape.h"

#include <QRectF>
#include <QVariantMap>
#include <algorithm>

namespace kestrova::ui {

TraceRibbonModel::TraceRibbonModel(QObject* parent) : QObject(parent) {
    connect(this, &TraceRibbonModel::valuesChanged, this, &TraceRibbonModel::shapeChanged);
    connect(this, &TraceRibbonModel::bandChanged, this, &TraceRibbonModel::shapeChanged);
}

void TraceRibbonModel::setValues(const QList<double>& v) {
    if (v == values_.values) return;
    valuesFrom_ = displayedValues();
    values_.values = v;
    morph_ = still_ ? 1 : 0;
    emit valuesChanged();
    if (!still_) emit morphStarted();
}

void TraceRibbonModel::setBand(const QList<double>& v) {
    if (v == band_.values) return;
    bandFrom_ = displayedBand();
    band_.values = v;
    bandMorph_ = still_ ? 1 : 0;
    emit bandChanged();
    if (!still_) emit bandMorphStarted();
}

void TraceRibbonModel::setBandTinted(bool v) {
    if (v == bandTinted_) return;
    bandTinted_ = v;
    emit bandChanged();
}

void TraceRibbonModel::setCeiling(double v) {
    if (v == ceiling_ || (std::isnan(v) && std::isnan(ceiling_))) return;
    ceiling_ = v;
    emit shapeChanged();
}

void TraceRibbonModel::setGuides(const QVariantList& v) {
    if (v == guides_) return;
    guides_ = v;
    emit shapeChanged();
}

void TraceRibbonModel::setWidth(double v) {
    if (v == width_) return;
    width_ = v;
    emit shapeChanged();
}

void TraceRibbonModel::setHeight(double v) {
    if (v == height_) return;
    height_ = v;
    emit shapeChanged();
}

void TraceRibbonModel::setPlaceholder(const QString& v) {
    if (v == placeholder_) return;
    placeholder_ = v;
    emit textChanged();
    emit shapeChanged();
}

void TraceRibbonModel::setAccessibilityTitle(const QString& v) {
    if (v == title_) return;
    title_ = v;
    emit textChanged();
}

void TraceRibbonModel::setStill(bool v) {
    if (v == still_) return;
    still_ = v;
    // Motion stopping mid-morph shows the destination.
    if (still_) {
        morph_ = 1;
        bandMorph_ = 1;
        emit shapeChanged();
    }
    emit stillChanged();
}

void TraceRibbonModel::setMorph(double v) {
    // A morph begun before motion was reduced (the view's bindings may set the values before the
    // stillness flag) must not drag the shape back to an in-between frame.
    if (still_) v = 1;
    if (v == morph_) return;
    morph_ = v;
    emit shapeChanged();
}

void TraceRibbonModel::setBandMorph(double v) {
    if (still_) v = 1;
    if (v == bandMorph_) return;
    bandMorph_ = v;
    emit shapeChanged();
}

double TraceRibbonModel::effectiveCeiling() const {
    if (ceilingGiven()) return ceiling_;
    double top = 1;
    for (double v : values_.values)
        if (v > top) top = v;  // a NaN never wins this comparison
    return top;
}

AnimatableVector TraceRibbonModel::displayedValues() const {
    return morph_ >= 1 ? values_ : AnimatableVector::interpolate(valuesFrom_, values_, morph_);
}

AnimatableVector TraceRibbonModel::displayedBand() const {
    return bandMorph_ >= 1 ? band_ : AnimatableVector::interpolate(bandFrom_, band_, bandMorph_);
}

QString TraceRibbonModel::areaPath() const {
    if (values_.values.size() < 2) return {};
    return tracePath(displayedValues().values, effectiveCeiling(), true, QRectF(0, 0, width_, height_)).svg();
}

QString TraceRibbonModel::curvePath() const {
    if (values_.values.size() < 2) return {};
    return tracePath(displayedValues().values, effectiveCeiling(), false, QRectF(0, 0, width_, height_)).svg();
}

QString TraceRibbonModel::bandPath() const {
    if (!showBand()) return {};
    return tracePath(displayedBand().values, effectiveCeiling(), true, QRectF(0, 0, width_, height_)).svg();
}

double TraceRibbonModel::markerY() const {
    const auto shown = displayedValues().values;
    const double newest = shown.isEmpty() ? 0 : shown.last();
    return height_ * (1 - traceFraction(newest, effectiveCeiling()));
}

QList<double> TraceRibbonModel::guideYs() const {
    const double c = effectiveCeiling();
    QList<double> out;
    for (const auto& g : guides_) {
        const double v = g.canConvert<QVariantMap>() ? g.toMap().value(QStringLiteral("value")).toDouble() : g.toDouble();
        out.append(height_ * (1 - std::min(1.0, std::max(0.0, v) / c)));
    }
    return out;
}

QString TraceRibbonModel::accessibleValue() const {
    const auto& v = values_.values;
    if (v.size() < 2) return placeholder_;
    const auto word = QString::fromLatin1(
        tracer::trendWord(tracer::trendDirection(std::span<const double>(v.data(), v.size()), effectiveCeiling())));
    const double newest = v.last();
    if (!ceilingGiven() || !std::isfinite(newest)) return word;
    const double p = (newest <= 0 ? 0 : std::min(newest, ceiling_)) / ceiling_ * 100;
    return QString::asprintf("%.1f%%, ", p) + word;
}

} // namespace kestrova::ui
