#pragma once

#include <QString>
#include <array>
#include <optional>

namespace kestrova::core {

// The places on screen (and the fleet server) that can ask for live data. Stored and printed as the
// case name.
enum class MonitorSurface {
    menuPopover,
    floatingPanel,
    overview,
    overviewDiskByApp,
    processes,
    cores,
    network,
    diskIO,
    drives,
    streams,
    sensors,
    aiUsage,
    tracer,
    installedApps,
    fleetBroadcast,
};

// Every case, in declaration order.
const std::array<MonitorSurface, 15>& allMonitorSurfaces();

QString toString(MonitorSurface surface);
std::optional<MonitorSurface> monitorSurfaceFromString(const QString& text);

} // namespace kestrova::core
