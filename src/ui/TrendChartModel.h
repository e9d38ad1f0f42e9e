#pragma once

#include "ui/ChartGeometryModel.h"

#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kestrova::ui {

// One series as a line over a soft area on a fixed vertical range. The plot is the item's size; the view
// draws the rules, the two paths and (when asked) the axis labels. A new list morphs from the one on
// screen while the view drives `morph` from 0 to 1 (morphStarted).
class TrendChartModel : public kestrova::ui::ChartGeometryModel { // base spelt whole for the QML tools
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList values READ valuesList WRITE setValuesList NOTIFY changed)
    Q_PROPERTY(double morph READ morph WRITE setMorph NOTIFY shapeChanged)
    Q_PROPERTY(double minValue READ minValue WRITE setMinValue NOTIFY changed)
    Q_PROPERTY(double maxValue READ maxValue WRITE setMaxValue NOTIFY changed)
    Q_PROPERTY(QString linePath READ linePath NOTIFY shapeChanged)
    Q_PROPERTY(QString areaPath READ areaPath NOTIFY shapeChanged)
    Q_PROPERTY(QStringList valueAxisLabels READ valueAxisLabels NOTIFY changed)
    Q_PROPERTY(QStringList sampleAxisLabels READ sampleAxisLabels NOTIFY changed)
public:
    QVariantList valuesList() const { return variantsFrom(values()); }
    void setValuesList(const QVariantList& v) { setValues(doublesFrom(v)); }
    explicit TrendChartModel(QObject* parent = nullptr) : ChartGeometryModel(parent, {&series_}) {}

    QList<double> values() const { return series_.target(); }
    void setValues(const QList<double>& v) { retarget(series_, v, &TrendChartModel::morphStarted); }
    double morph() const { return series_.progress(); }
    void setMorph(double v) { setProgress(series_, v); }
    double minValue() const { return min_; }
    void setMinValue(double v) { set(min_, v); }
    double maxValue() const { return max_; }
    void setMaxValue(double v) { set(max_, v); }

    // The y of a value in the plot: the domain minValue…maxValue fills the height.
    double yOf(double value) const;
    QString linePath() const;
    QString areaPath() const;
    // Labels of the rules from the top (the top edge, a quarter, half, three quarters, the bottom).
    QStringList valueAxisLabels() const;
    // The first and last sample positions.
    QStringList sampleAxisLabels() const;

signals:
    void morphStarted();

protected:
    // A flat domain draws everything on its floor.
    double pixelsPerUnit(const SeriesMorph&) const override { return max_ > min_ ? height() / (max_ - min_) : 0; }

private:
    QList<QPointF> points() const;

    SeriesMorph series_;
    double min_ = 0, max_ = 100;
};

} // namespace kestrova::ui
