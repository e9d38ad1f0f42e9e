/*
 * Maps surfaces to their stored names and back. toString holds the only name table; parsing walks
 * the list of cases and compares against it, so the two directions cannot disagree on a spelling.
 */
#include "core/MonitorSurface.h"

namespace kestrova::core {

const std::array<MonitorSurface, 15>& allMonitorSurfaces() {
    // Written by hand: a case of the enum left out here would still print through toString, but
    // its name would no longer parse back.
    static const std::array<MonitorSurface, 15> all{
        MonitorSurface::menuPopover, MonitorSurface::floatingPanel, MonitorSurface::overview,
        MonitorSurface::overviewDiskByApp, MonitorSurface::processes, MonitorSurface::cores,
        MonitorSurface::network, MonitorSurface::diskIO, MonitorSurface::drives,
        MonitorSurface::streams, MonitorSurface::sensors, MonitorSurface::aiUsage,
        MonitorSurface::tracer, MonitorSurface::installedApps, MonitorSurface::fleetBroadcast,
    };
    return all;
}

QString toString(MonitorSurface surface) {
    switch (surface) {
    case MonitorSurface::menuPopover: return QStringLiteral("menuPopover");
    case MonitorSurface::floatingPanel: return QStringLiteral("floatingPanel");
    case MonitorSurface::overview: return QStringLiteral("overview");
    case MonitorSurface::overviewDiskByApp: return QStringLiteral("overviewDiskByApp");
    case MonitorSurface::processes: return QStringLiteral("processes");
    case MonitorSurface::cores: return QStringLiteral("cores");
    case MonitorSurface::network: return QStringLiteral("network");
    case MonitorSurface::diskIO: return QStringLiteral("diskIO");
    case MonitorSurface::drives: return QStringLiteral("drives");
    case MonitorSurface::streams: return QStringLiteral("streams");
    case MonitorSurface::sensors: return QStringLiteral("sensors");
    case MonitorSurface::aiUsage: return QStringLiteral("aiUsage");
    case MonitorSurface::tracer: return QStringLiteral("tracer");
    case MonitorSurface::installedApps: return QStringLiteral("installedApps");
    case MonitorSurface::fleetBroadcast: return QStringLiteral("fleetBroadcast");
    }
    // Reached only by a value outside the enum, such as one cast from an integer; it yields a null
    // string.
    return {};
}

// The match is exact and case-sensitive, so "Network" gives nullopt, as does the empty text, since
// every listed case has a non-empty name.
std::optional<MonitorSurface> monitorSurfaceFromString(const QString& text) {
    for (MonitorSurface s : allMonitorSurfaces())
        if (toString(s) == text) return s;
    return std::nullopt;
}

} // namespace kestrova::core
