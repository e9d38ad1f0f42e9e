#pragma once

#include "ui/ChartGeometryModel.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <cmath>
#include <limits>

namespace kestrova::ui {

// The live trace ribbon: the recent samples of a monitor as a smooth curve over a soft area, an optional
// band of a second series, dashed guides and a marker on the newest sample.
//
// A new list morphs from the shape on screen: the view animates `morph` (and `bandMorph`) from 0 to 1 when
// morphStarted (bandMorphStarted) fires.
class TraceRibbonModel : public kestrova::ui::ChartGeometryModel { // base spelt whole for the QML tools
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList values READ valuesList WRITE setValuesList NOTIFY changed)
    Q_PROPERTY(QVariantList band READ bandList WRITE setBandList NOTIFY changed)
    Q_PROPERTY(bool bandTinted READ bandTinted WRITE setBandTinted NOTIFY changed)
    // Not a number (the default) or not above 0: the ribbon scales itself.
    Q_PROPERTY(double ceiling READ ceiling WRITE setCeiling NOTIFY changed)
    Q_PROPERTY(QVariantList guides READ guides WRITE setGuides NOTIFY changed)
    Q_PROPERTY(QString placeholder READ placeholder WRITE setPlaceholder NOTIFY changed)
    Q_PROPERTY(QString accessibilityTitle READ accessibilityTitle WRITE setAccessibilityTitle NOTIFY changed)
    Q_PROPERTY(double morph READ morph WRITE setMorph NOTIFY shapeChanged)
    Q_PROPERTY(double bandMorph READ bandMorph WRITE setBandMorph NOTIFY shapeChanged)

    Q_PROPERTY(double effectiveCeiling READ effectiveCeiling NOTIFY changed)
    Q_PROPERTY(QString areaPath READ areaPath NOTIFY shapeChanged)
    Q_PROPERTY(QString curvePath READ curvePath NOTIFY shapeChanged)
    Q_PROPERTY(bool showBand READ showBand NOTIFY changed)
    Q_PROPERTY(QString bandPath READ bandPath NOTIFY shapeChanged)
    Q_PROPERTY(bool showMarker READ showMarker NOTIFY changed)
    Q_PROPERTY(double markerX READ markerX NOTIFY changed)
    Q_PROPERTY(double markerY READ markerY NOTIFY shapeChanged)
    Q_PROPERTY(QList<double> guideYs READ guideYs NOTIFY changed)
    Q_PROPERTY(bool placeholderShown READ placeholderShown NOTIFY changed)
    Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY changed)
    Q_PROPERTY(QString accessibleValue READ accessibleValue NOTIFY changed)
public:
    QVariantList bandList() const { return variantsFrom(band()); }
    void setBandList(const QVariantList& v) { setBand(doublesFrom(v)); }
    QVariantList valuesList() const { return variantsFrom(values()); }
    void setValuesList(const QVariantList& v) { setValues(doublesFrom(v)); }
    explicit TraceRibbonModel(QObject* parent = nullptr) : ChartGeometryModel(parent, {&values_, &band_}) {}

    QList<double> values() const { return values_.target(); }
    void setValues(const QList<double>& v) { retarget(values_, v, &TraceRibbonModel::morphStarted); }
    QList<double> band() const { return band_.target(); }
    void setBand(const QList<double>& v) { retarget(band_, v, &TraceRibbonModel::bandMorphStarted); }
    bool bandTinted() const { return bandTinted_; }
    void setBandTinted(bool v) { set(bandTinted_, v); }
    double ceiling() const { return ceiling_; }
    void setCeiling(double v) {
        if (!(std::isnan(v) && std::isnan(ceiling_))) set(ceiling_, v);
    }
    QVariantList guides() const { return guides_; }
    void setGuides(const QVariantList& v) { set(guides_, v); }
    QString placeholder() const { return placeholder_; }
    void setPlaceholder(const QString& v) { set(placeholder_, v); }
    QString accessibilityTitle() const { return title_; }
    void setAccessibilityTitle(const QString& v) { set(title_, v); }
    double morph() const { return values_.progress(); }
    void setMorph(double v) { setProgress(values_, v); }
    double bandMorph() const { return band_.progress(); }
    void setBandMorph(double v) { setProgress(band_, v); }

    // The given ceiling when above 0, else the largest value but at least 1; the band shares it.
    double effectiveCeiling() const;
    // The lists on screen at the current point of their morphs.
    AnimatableVector displayedValues() const { return values_.shown(); }
    AnimatableVector displayedBand() const { return band_.shown(); }
    QString areaPath() const;
    QString curvePath() const;
    bool showBand() const { return bandTinted_ && band_.target().size() >= 2; }
    QString bandPath() const;
    bool showMarker() const { return values_.target().size() >= 2; }
    double markerX() const { return width() - 1; }
    double markerY() const;
    QList<double> guideYs() const;
    bool placeholderShown() const { return values_.target().size() < 2; }
    QString accessibleName() const { return title_.isEmpty() ? QStringLiteral("Trend") : title_; }
    // "42.0%, rising" with a given ceiling, the direction word alone without one.
    QString accessibleValue() const;

signals:
    void morphStarted();
    void bandMorphStarted();

protected:
    double pixelsPerUnit(const SeriesMorph&) const override { return height() / effectiveCeiling(); }

private:
    bool ceilingGiven() const { return ceiling_ > 0; }

    SeriesMorph values_, band_;
    bool bandTinted_ = false;
    double ceiling_ = std::numeric_limits<double>::quiet_NaN();
    QVariantList guides_;
    QString placeholder_, title_;
};

} // namespace kestrova::ui
