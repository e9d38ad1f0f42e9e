#pragma once

#include "core/MonitorIntervals.h"
#include "core/MonitorSchedule.h"
#include "core/MonitorSurface.h"
#include "core/PowerBudget.h"
#include "core/ProcessDetail.h"

#include <QString>
#include <set>

namespace kestrova::core {

// The schedule of all thirteen sampling monitors. Field order is also the order in which the
// coordinator applies a plan.
struct MonitorPlan {
    MonitorSchedule system = MonitorSchedule::stopped();
    ProcessDetail systemDetail = ProcessDetail::totals;
    MonitorSchedule network = MonitorSchedule::stopped();
    MonitorSchedule packets = MonitorSchedule::stopped();
    MonitorSchedule disk = MonitorSchedule::stopped();
    MonitorSchedule sensors = MonitorSchedule::stopped();
    MonitorSchedule power = MonitorSchedule::stopped();
    MonitorSchedule diskIO = MonitorSchedule::stopped();
    MonitorSchedule drives = MonitorSchedule::stopped();
    MonitorSchedule audio = MonitorSchedule::stopped();
    MonitorSchedule displays = MonitorSchedule::stopped();
    MonitorSchedule tokens = MonitorSchedule::stopped();
    MonitorSchedule tracer = MonitorSchedule::stopped();
    MonitorSchedule apiFlow = MonitorSchedule::stopped();

    friend bool operator==(const MonitorPlan&, const MonitorPlan&) = default;

    // "MonitorPlan(system: Kestrova.MonitorSchedule.running(3.0), systemDetail: …, apiFlow: …)"
    QString description() const;
};

using MonitorSurfaceSet = std::set<MonitorSurface>;

// The whole decision, pure: which monitors run and how often, from whether the displays sleep,
// whether a titled window is visible, the demanded surfaces, the base intervals and the budget.
MonitorPlan plan(bool screensAsleep, bool windowsVisible, const MonitorSurfaceSet& demanded,
                 const MonitorIntervals& intervals, PowerBudget budget);

} // namespace kestrova::core
