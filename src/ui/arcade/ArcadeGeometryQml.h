#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariant>
#include <optional>

namespace kestrova::arcade {

// The geometry of ArcadeGeometry.h for QML. Optional inputs are passed as undefined (or null).
class ArcadeGeometryQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ArcadeGeometry)
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE QString outline(double width, double height, double cut) const;
    Q_INVOKABLE QString brackets(double width, double height, double arm, double inset) const;
    Q_INVOKABLE double panelPadding(int density, const QVariant& padding) const;
    Q_INVOKABLE int segmentCount(double width, const QVariant& segments) const;
    Q_INVOKABLE double spacing(double height) const;
    Q_INVOKABLE int litCount(double fraction, int count) const;
    Q_INVOKABLE double segmentWidth(double width, int count, double spacing) const;
    // 0 lit, 1 unlit, 2 red lit, 3 red unlit.
    Q_INVOKABLE int segmentTone(int index, int count, int lit, const QVariant& redline) const;
    // The marker's left edge, or -1 when no marker shows.
    Q_INVOKABLE double peakOffset(const QVariant& peak, double fraction, double width) const;
    Q_INVOKABLE double safeFraction(double fraction) const;
};

// Absent for undefined, null or a value that is not a number.
std::optional<double> optionalNumber(const QVariant& value);

} // namespace kestrova::arcade
