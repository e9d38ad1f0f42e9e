/*
 * Decides which monitors run and how often, without keeping state between calls. Surfaces that
 * cannot be on screen are dropped first; then each monitor gets the rate its surfaces need, a
 * background rate scaled by the power budget, or no run at all. Sleeping displays with nothing
 * left to show cut this short to a slow system monitor. The coordinator compares and applies the
 * result, and description puts it into words.
 */
#include "core/MonitorPlan.h"

#include <algorithm>
#include <initializer_list>

namespace kestrova::core {
namespace {

using S = MonitorSurface;

bool demands(const MonitorSurfaceSet& s, std::initializer_list<S> any) {
    return std::any_of(any.begin(), any.end(), [&](S x) { return s.count(x) > 0; });
}

// Scaling comes after loadMonitorIntervals has capped the base values, so the cap has to be
// applied again here.
MonitorSchedule run(double seconds) { return MonitorSchedule::running(std::min(seconds, kMaxMonitorInterval)); }

} // namespace

MonitorPlan plan(bool screensAsleep, bool windowsVisible, const MonitorSurfaceSet& demanded,
                 const MonitorIntervals& iv, PowerBudget budget) {
    // Without a titled window only the popover, the floating panel and the fleet server can be on
    // screen; every other surface lives in the dashboard.
    MonitorSurfaceSet s;
    for (S x : demanded)
        if (windowsVisible || x == S::menuPopover || x == S::floatingPanel || x == S::fleetBroadcast) s.insert(x);

    // The factor applies to background rates only; a rate that a surface demands is used unscaled.
    const double m = multiplier(budget);
    const auto scale = [m](double x) { return x * m; };

    MonitorPlan p;
    // Tests the filtered set, so a dashboard surface still demanded behind hidden windows does not
    // prevent this branch, while an open popover does. A cpu interval of 3 becomes 30 before
    // scaling; 45 stays 45.
    if (screensAsleep && s.empty()) {
        p.system = run(scale(std::max(30.0, iv.cpu)));
        p.systemDetail = ProcessDetail::totals;
        return p;
    }

    const bool fleet = s.count(S::fleetBroadcast) > 0;
    const auto stopped = MonitorSchedule::stopped();

    if (demands(s, {S::menuPopover, S::floatingPanel, S::overview, S::processes, S::tracer})) {
        p.system = run(iv.cpu);
        p.systemDetail = ProcessDetail::full;
    } else {
        p.system = run(windowsVisible ? iv.cpu : scale(iv.cpu));
        p.systemDetail = ProcessDetail::totals;
    }
    // The fleet server alone keeps network, sensors and power running, but at 10 s or slower
    // before scaling; with neither it nor a listed surface they stop.
    p.network = demands(s, {S::menuPopover, S::floatingPanel, S::network, S::aiUsage, S::tracer})
                    ? run(iv.network)
                    : (fleet ? run(scale(std::max(10.0, iv.network))) : stopped);
    // Packets, drives and tokens go on without a surface, only more slowly: a packet interval of 2
    // becomes 15 before scaling, while 20 stays 20.
    p.packets = demands(s, {S::menuPopover, S::floatingPanel, S::network}) ? run(iv.packet)
                                                                           : run(scale(std::max(15.0, iv.packet)));
    p.disk = demands(s, {S::overviewDiskByApp, S::installedApps}) ? run(iv.disk) : stopped;
    p.sensors = demands(s, {S::menuPopover, S::sensors})
                    ? run(iv.sensor)
                    : (fleet ? run(scale(std::max(10.0, iv.sensor))) : stopped);
    p.power = demands(s, {S::floatingPanel, S::overview})
                  ? run(iv.sensor)
                  : (fleet ? run(scale(std::max(10.0, iv.sensor))) : stopped);
    // Follows the network interval, as power follows the sensor interval; neither has a setting of
    // its own.
    p.diskIO = demands(s, {S::diskIO, S::cores, S::tracer, S::streams}) ? run(iv.network) : stopped;
    p.drives = demands(s, {S::drives, S::floatingPanel}) ? run(iv.drive) : run(scale(std::max(15.0, iv.drive)));
    p.audio = demands(s, {S::streams}) ? run(iv.stream) : stopped;
    p.displays = demands(s, {S::streams}) ? run(10) : stopped;
    p.tokens = demands(s, {S::menuPopover, S::floatingPanel, S::aiUsage}) ? run(iv.token)
                                                                          : run(scale(std::max(60.0, iv.token)));
    p.tracer = demands(s, {S::tracer}) ? run(2) : stopped;
    // The network interval may be as low as 1, so 2 s is enforced here as the shortest.
    p.apiFlow = demands(s, {S::aiUsage}) ? run(std::max(2.0, iv.network)) : stopped;
    return p;
}

QString MonitorPlan::description() const {
    const auto detail = [](ProcessDetail d) {
        return d == ProcessDetail::full ? QStringLiteral("Kestrova.ProcessDetail.full")
                                        : QStringLiteral("Kestrova.ProcessDetail.totals");
    };
    QString out = QStringLiteral("MonitorPlan(");
    out += QStringLiteral("system: ") + system.description();
    out += QStringLiteral(", systemDetail: ") + detail(systemDetail);
    // systemDetail is no schedule and is written before this table, whose order fixes the order of
    // the remaining text.
    const std::pair<const char*, const MonitorSchedule*> rest[] = {
        {"network", &network}, {"packets", &packets}, {"disk", &disk},         {"sensors", &sensors},
        {"power", &power},     {"diskIO", &diskIO},   {"drives", &drives},     {"audio", &audio},
        {"displays", &displays}, {"tokens", &tokens}, {"tracer", &tracer},     {"apiFlow", &apiFlow},
    };
    for (const auto& [name, schedule] : rest)
        out += QStringLiteral(", ") + QLatin1String(name) + QStringLiteral(": ") + schedule->description();
    out += QLatin1Char(')');
    return out;
}

} // namespace kestrova::core
