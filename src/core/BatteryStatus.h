#pragma once

#include <QMetaType>
#include <QString>
#include <optional>

namespace kestrova::core {

// One battery reading.
struct BatteryStatus {
    Q_GADGET
    Q_PROPERTY(int percent MEMBER percent)
    Q_PROPERTY(bool isCharging MEMBER isCharging)
    Q_PROPERTY(bool isPluggedIn MEMBER isPluggedIn)
    Q_PROPERTY(QString timeRemainingText READ timeRemainingTextOrEmpty)
public:
    int percent = 0;
    bool isCharging = false;
    bool isPluggedIn = false;
    std::optional<int> minutesRemaining; // to empty, or to full while charging; absent when unknown

    // "1:35 to full" while charging, "0:40 left" otherwise; absent below one minute or when unknown.
    std::optional<QString> timeRemainingText() const;
    QString timeRemainingTextOrEmpty() const { return timeRemainingText().value_or(QString()); }
};

} // namespace kestrova::core

Q_DECLARE_METATYPE(kestrova::core::BatteryStatus)
