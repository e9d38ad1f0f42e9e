#pragma once

#include "ui/SeriesMorph.h"

#include "ui/AnimatableVector.h"

#include <QList>
#include <QObject>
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
// morphStarted (bandMorphStarted) fires; with `still` set the new shape is there at once and writes to
// `morph` read as 1.
class TraceRibbonModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList values READ valuesList WRITE setValuesList NOTIFY valuesChanged)
    Q_PROPERTY(QVariantList band READ bandList WRITE setBandList NOTIFY bandChanged)
    Q_PROPERTY(bool bandTinted READ bandTinted WRITE setBandTinted NOTIFY bandChanged)
    // Not a number (the default) or not above 0: the ribbon scales itself.
    Q_PROPERTY(double ceiling READ ceiling WRITE setCeiling NOTIFY shapeChanged)
    Q_PROPERTY(QVariantList guides READ guides WRITE setGuides NOTIFY shapeChanged)
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY shapeChanged)
    Q_PROPERTY(double height READ height WRITE setHeight NOTIFY shapeChanged)
    Q_PROPERTY(QString placeholder READ placeholder WRITE setPlaceholder NOTIFY textChanged)
    Q_PROPERTY(QString accessibilityTitle READ accessibilityTitle WRITE setAccessibilityTitle NOTIFY textChanged)
    Q_PROPERTY(bool still READ still WRITE setStill NOTIFY stillChanged)
    Q_PROPERTY(double morph READ morph WRITE setMorph NOTIFY shapeChanged)
    Q_PROPERTY(double bandMorph READ bandMorph WRITE setBandMorph NOTIFY shapeChanged)

    Q_PROPERTY(double effectiveCeiling READ effectiveCeiling NOTIFY shapeChanged)
    Q_PROPERTY(QString areaPath READ areaPath NOTIFY shapeChanged)
    Q_PROPERTY(QString curvePath READ curvePath NOTIFY shapeChanged)
    Q_PROPERTY(bool showBand READ showBand NOTIFY shapeChanged)
    Q_PROPERTY(QString bandPath READ bandPath NOTIFY shapeChanged)
    Q_PROPERTY(bool showMarker READ showMarker NOTIFY shapeChanged)
    Q_PROPERTY(double markerX READ markerX NOTIFY shapeChanged)
    Q_PROPERTY(double markerY READ markerY NOTIFY shapeChanged)
    Q_PROPERTY(QList<double> guideYs READ guideYs NOTIFY shapeChanged)
    Q_PROPERTY(bool placeholderShown READ placeholderShown NOTIFY shapeChanged)
    Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY textChanged)
    Q_PROPERTY(QString accessibleValue READ accessibleValue NOTIFY shapeChanged)
public:
    QVariantList bandList() const { return variantsFrom(band()); }
    void setBandList(const QVariantList& v) { setBand(doublesFrom(v)); }
    QVariantList valuesList() const { return variantsFrom(values()); }
    void setValuesList(const QVariantList& v) { setValues(doublesFrom(v)); }
    explicit TraceRibbonModel(QObject* parent = nullptr);

    QList<double> values() const { return values_.values; }
    void setValues(const QList<double>& v);
    QList<double> band() const { return band_.values; }
    void setBand(const QList<double>& v);
    bool bandTinted() const { return bandTinted_; }
    void setBandTinted(bool v);
    double ceiling() const { return ceiling_; }
    void setCeiling(double v);
    QVariantList guides() const { return guides_; }
    void setGuides(const QVariantList& v);
    double width() const { return width_; }
    void setWidth(double v);
    double height() const { return height_; }
    void setHeight(double v);
    QString placeholder() const { return placeholder_; }
    void setPlaceholder(const QString& v);
    QString accessibilityTitle() const { return title_; }
    void setAccessibilityTitle(const QString& v);
    bool still() const { return still_; }
    void setStill(bool v);
    double morph() const { return morph_; }
    void setMorph(double v);
    double bandMorph() const { return bandMorph_; }
    void setBandMorph(double v);

    // The given ceiling when above 0, else the largest value but at least 1; the band shares it.
    double effectiveCeiling() const;
    // The lists on screen at the current point of their morphs.
    AnimatableVector displayedValues() const;
    AnimatableVector displayedBand() const;
    QString areaPath() const;
    QString curvePath() const;
    bool showBand() const { return bandTinted_ && band_.values.size() >= 2; }
    QString bandPath() const;
    bool showMarker() const { return values_.values.size() >= 2; }
    double markerX() const { return width_ - 1; }
    double markerY() const;
    QList<double> guideYs() const;
    bool placeholderShown() const { return values_.values.size() < 2; }
    QString accessibleName() const { return title_.isEmpty() ? QStringLiteral("Trend") : title_; }
    // "42.0%, rising" with a given ceiling, the direction word alone without one.
    QString accessibleValue() const;

signals:
    void valuesChanged();
    void bandChanged();
    void shapeChanged();
    void textChanged();
    void stillChanged();
    void morphStarted();
    void bandMorphStarted();

private:
    bool ceilingGiven() const { return ceiling_ > 0; }

    AnimatableVector values_, valuesFrom_, band_, bandFrom_;
    bool bandTinted_ = false, still_ = false;
    double ceiling_ = std::numeric_limits<double>::quiet_NaN();
    QVariantList guides_;
    double width_ = 0, height_ = 0, morph_ = 1, bandMorph_ = 1;
    QString placeholder_, title_;
};

} // namespace kestrova::ui
