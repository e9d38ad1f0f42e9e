#pragma once

#include "platform/PowerSupply.h"

#include <QDBusConnection>
#include <QString>

namespace kestrova::platform::linux_ {

// /sys/class/power_supply: the first system battery (scope not "Device", present), plugged in when a
// mains or USB supply is online.
class SysfsPowerSupply final : public PowerSupply {
public:
    explicit SysfsPowerSupply(QString root = QStringLiteral("/")) : root_(std::move(root)) {}
    std::optional<BatteryReading> battery() override;
    std::optional<BatteryHealthReading> health() override;

private:
    QString batteryFolder() const;
    QString root_;
};

// UPower's DisplayDevice (the composite of all system batteries the desktop shows), falling back to
// sysfs when UPower does not answer. Health always comes from sysfs: the composite has no cycles.
class UPowerPowerSupply final : public PowerSupply {
public:
    UPowerPowerSupply(QDBusConnection bus, QString sysRoot = QStringLiteral("/"))
        : bus_(std::move(bus)), sysfs_(std::move(sysRoot)) {}
    std::optional<BatteryReading> battery() override;
    std::optional<BatteryHealthReading> health() override { return sysfs_.health(); }

private:
    QDBusConnection bus_;
    SysfsPowerSupply sysfs_;
};

} // namespace kestrova::platform::linux_
