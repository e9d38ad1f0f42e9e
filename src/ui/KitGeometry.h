#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

namespace kestrova::ui {

// The kit's derivations for QML (shapes as SVG path data, arcs as centre, radius and angles). Optional
// inputs are passed as undefined or null.
class KitGeometry : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE QString brackets(double width, double height, double arm, double inset) const;
    Q_INVOKABLE QString grid(double width, double height, double spacing) const;
    // {visible, cx, cy, radius, start, sweep}
    Q_INVOKABLE QVariantMap dialArc(double width, double height, double fraction, double start,
                                    double sweep) const;
    Q_INVOKABLE QString dialTicks(double width, double height, double start, double sweep, int count,
                                  double longLength, double shortLength) const;
    Q_INVOKABLE QString dialMark(double width, double height, double fraction, double start, double sweep,
                                 double depth) const;
    // 0 tint, 1 yellow, 2 red.
    Q_INVOKABLE int gaugeBand(double fraction, bool hasRedline) const;
    // The red zone's fraction of the dial, or -1 when there is none.
    Q_INVOKABLE double redZoneFraction(const QVariant& redline) const;
    Q_INVOKABLE bool gaugeShowsPeak(double safeValue, const QVariant& peak) const;
    Q_INVOKABLE QString gaugeAccessibleValue(double fraction) const;
    Q_INVOKABLE double cellMeterWidth(double fraction, double width) const;
    Q_INVOKABLE double safeFraction(double fraction) const;
    Q_INVOKABLE QString sparklineLine(const QVariantList& values, double width, double height,
                                      const QVariant& maxValue) const;
    Q_INVOKABLE QString sparklineArea(const QVariantList& values, double width, double height,
                                      const QVariant& maxValue) const;
    // A history draws a sparkline only when it holds more than one value.
    Q_INVOKABLE bool showsSparkline(const QVariant& history) const;
};

} // namespace kestrova::ui
