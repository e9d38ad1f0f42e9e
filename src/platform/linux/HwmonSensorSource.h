#pragma once

#include "platform/SensorSource.h"

#include <QString>

namespace kestrova::platform::linux_ {

// /sys/class/hwmon: each chip's name, temp<N>_input (millidegrees) with temp<N>_label, and
// fan<N>_input, fan<N>_min, fan<N>_max (RPM). Where no chip gives a temperature, the thermal zones
// (/sys/class/thermal/thermal_zone*/type and temp) stand in, as they are often all a laptop or a
// virtual machine exposes. Files that cannot be read or parsed are left out.
class HwmonSensorSource final : public SensorSource {
public:
    explicit HwmonSensorSource(QString root = QStringLiteral("/")) : root_(std::move(root)) {}
    SensorScan scan() override;

private:
    QString root_;
};

} // namespace kestrova::platform::linux_
