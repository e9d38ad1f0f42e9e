#pragma once

#include "platform/ThermalState.h"

#include <QString>

namespace kestrova::platform::linux_ {

// The kernel's thermal zones (/sys/class/thermal/thermal_zone*) against their own trip points: at or
// past a critical or hot trip is critical, at or past a passive (throttling) trip is serious, within
// 10 °C below one is fair, anything cooler nominal. The hottest verdict over all zones wins; with no
// zone that has a readable temperature and trip points the state is unknown.
class SysfsThermalState final : public ThermalState {
public:
    explicit SysfsThermalState(QString root = QStringLiteral("/")) : root_(std::move(root)) {}
    ThermalLevel level() override;

private:
    QString root_;
};

} // namespace kestrova::platform::linux_
