/*
 * A plain value holding one sensor sample, readable through Qt's property system as well as from
 * C++.
 */
#pragma once

#include <QMetaType>
#include <QString>

namespace kestrova::core {

// One temperature sensor.
struct SensorReading {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(double value MEMBER value)
    Q_PROPERTY(QString unit MEMBER unit)
public:
    QString id;
    QString name;
    double value = 0;
    QString unit;

    // Two samples of one sensor share this, while == also compares the value.
    QString identity() const { return id; }
    bool operator==(const SensorReading&) const = default;
};

} // namespace kestrova::core

Q_DECLARE_METATYPE(kestrova::core::SensorReading)
