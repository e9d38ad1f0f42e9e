#pragma once

#include <QMetaType>
#include <QVariant>
#include <QtGlobal>
#include <optional>

namespace kestrova::core {

// One fan: its number from 0 in sensor order and its speeds in revolutions per minute; a speed is
// absent when the source gave none that could be read. Views read absent speeds as undefined.
struct FanReading {
    Q_GADGET
    Q_PROPERTY(qint64 index MEMBER index)
    Q_PROPERTY(QVariant actualRPM READ actualVariant)
    Q_PROPERTY(QVariant minRPM READ minVariant)
    Q_PROPERTY(QVariant maxRPM READ maxVariant)
public:
    qint64 index = 0;
    std::optional<double> actualRPM;
    std::optional<double> minRPM;
    std::optional<double> maxRPM;

    bool operator==(const FanReading&) const = default;

    QVariant actualVariant() const { return actualRPM ? QVariant(*actualRPM) : QVariant(); }
    QVariant minVariant() const { return minRPM ? QVariant(*minRPM) : QVariant(); }
    QVariant maxVariant() const { return maxRPM ? QVariant(*maxRPM) : QVariant(); }
};

} // namespace kestrova::core

Q_DECLARE_METATYPE(kestrova::core::FanReading)
