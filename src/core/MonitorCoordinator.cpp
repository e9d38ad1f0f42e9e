/*
 * Recomputes the monitor plan when demand, window visibility, display sleep or the power budget
 * changes, and passes only the differences on to the monitors. New demand goes straight to apply,
 * while falling demand goes through the debounce timer that calls it later. apply compares each
 * new plan with applied_, the last one put into effect, so repeated calls restart nothing. Plans
 * take effect only between startUp and stop, though demand counted before startUp is kept for the
 * first plan.
 */
#include "core/MonitorCoordinator.h"

#include "core/UserDefaults.h"
#include "platform/DisplaySleep.h"
#include "platform/Port.h"
#include "platform/PowerSource.h"
#include "platform/SystemPowerEvents.h"

#include <QPointer>
#include <QStringList>
#include <algorithm>
#include <cstdio>

namespace kestrova::core {
namespace {

// Read once, at construction, so setting the variable later has no effect; a value other than
// exactly "1" leaves tracing off.
bool tracingRequested() { return qEnvironmentVariable("KESTROVA_TRACE_MONITORS") == QLatin1String("1"); }

// Observer work runs shortly after the notification, never inside it, and not at all once the
// coordinator is gone.
template <class F>
void later(QPointer<MonitorCoordinator> target, F work) {
    if (!target) return;
    QMetaObject::invokeMethod(
        target.data(),
        [target, work] {
            if (target) work(*target);
        },
        Qt::QueuedConnection);
}

} // namespace

MonitorCoordinator::MonitorCoordinator(MonitorRegistry monitors, UserDefaults& defaults, QObject* parent)
    : QObject(parent), monitors_(std::move(monitors)), defaults_(defaults), tracing_(tracingRequested()) {
    pendingApply_.setSingleShot(true);
    pendingApply_.setInterval(std::chrono::milliseconds(2000));
    connect(&pendingApply_, &QTimer::timeout, this, &MonitorCoordinator::apply);
}

MonitorCoordinator::~MonitorCoordinator() = default;

void MonitorCoordinator::setWindowsVisibleProvider(std::function<bool()> provider) {
    windowsVisibleProvider_ = std::move(provider);
}

void MonitorCoordinator::setDebounceInterval(std::chrono::milliseconds interval) {
    pendingApply_.setInterval(interval);
}

// started_ must be set first, because the two refreshes reached from here may call apply, which
// does nothing before that. The closing apply is needed when visibility and budget still have
// their initial values and neither refresh applied a plan; otherwise it normally finds the plan
// unchanged and returns.
void MonitorCoordinator::startUp() {
    started_ = true;
    refreshWindowVisibility();
    start();
    apply();
}

void MonitorCoordinator::start() {
    // stop leaves observing_ set, so starting again does not register a second set of observers
    // and double each callback.
    if (!observing_) {
        observing_ = true;
        QPointer<MonitorCoordinator> self(this);
        platform::port<platform::DisplaySleep>().observe([self](bool asleep) {
            later(self, [asleep](MonitorCoordinator& c) { c.setScreensAsleep(asleep); });
        });
        platform::port<platform::PowerSource>().observe(
            [self] { later(self, [](MonitorCoordinator& c) { c.refreshBudget(); }); });
        platform::port<platform::SystemPowerEvents>().observeWake(
            [self] { later(self, [](MonitorCoordinator& c) { c.refreshBudget(); }); });
    }
    refreshBudget();
}

void MonitorCoordinator::apply() {
    pendingApply_.stop();
    if (!started_) return;

    const MonitorPlan next = plan(screensAsleep_, windowsVisible_, demandedSurfaces(),
                                  loadMonitorIntervals(defaults_), budget_);
    // A surface that closes and reopens within the debounce ends here: the reopening cancels the
    // timer, yields the same plan if nothing else changed, and no monitor loses its phase.
    if (applied_ && *applied_ == next) return;
    if (tracing_) traceApplied(next);

    // Stores the new plan and keeps the old one for the comparisons below. With no old plan, every
    // registered monitor is started or stopped explicitly.
    const std::optional<MonitorPlan> previous = std::exchange(applied_, next);
    // The detail is handed over before the loop below starts or re-times the system monitor, so
    // the new schedule begins with the matching detail.
    if ((!previous || previous->systemDetail != next.systemDetail) && monitors_.setSystemDetail)
        monitors_.setSystemDetail(next.systemDetail);

    const auto old = [&](MonitorSchedule MonitorPlan::*field) -> std::optional<MonitorSchedule> {
        if (!previous) return std::nullopt;
        return (*previous).*field;
    };
    // Each row ties a plan field to its monitor, so one loop can compare old and new schedules. A
    // schedule added to MonitorPlan needs a row here, and its monitor an entry in the list in
    // stop.
    const std::pair<MonitorSchedule MonitorPlan::*, TimedMonitor*> order[] = {
        {&MonitorPlan::system, monitors_.system},   {&MonitorPlan::network, monitors_.network},
        {&MonitorPlan::packets, monitors_.packets}, {&MonitorPlan::disk, monitors_.disk},
        {&MonitorPlan::sensors, monitors_.sensors}, {&MonitorPlan::power, monitors_.power},
        {&MonitorPlan::diskIO, monitors_.diskIO},   {&MonitorPlan::drives, monitors_.drives},
        {&MonitorPlan::audio, monitors_.audio},     {&MonitorPlan::displays, monitors_.displays},
        {&MonitorPlan::tokens, monitors_.tokens},   {&MonitorPlan::tracer, monitors_.tracer},
        {&MonitorPlan::apiFlow, monitors_.apiFlow},
    };
    for (const auto& [field, monitor] : order) applySchedule(next.*field, old(field), monitor);
}

void MonitorCoordinator::applySchedule(const MonitorSchedule& next, const std::optional<MonitorSchedule>& old,
                                       TimedMonitor* monitor) {
    if (!monitor) return;
    if (old && *old == next) return; // keeps its timer and its phase
    // A changed interval goes straight to start without a stop before it, so start has to accept a
    // monitor that is already running.
    if (next.isRunning())
        monitor->start(*next.seconds());
    else
        monitor->stop();
}

// Starting an active timer restarts its countdown, so several falls in demand in a row lead to one
// apply, a full delay after the last.
void MonitorCoordinator::scheduleApply() { pendingApply_.start(); }

// A missing entry is created as 0 and raised to 1. Entries are erased instead of reaching 0, so
// being in the map means being demanded, which demandedSurfaces relies on.
void MonitorCoordinator::raiseDemand(MonitorSurface surface) {
    ++demand_[surface];
    apply();
}

// Two raises and one lower leave a count of 1, and the surface stays demanded. A lower without a
// matching raise is ignored and starts no timer.
void MonitorCoordinator::lowerDemand(MonitorSurface surface) {
    const auto it = demand_.find(surface);
    if (it == demand_.end()) return;
    if (it->second > 1)
        --it->second;
    else
        demand_.erase(it);
    scheduleApply();
}

// Repeated calls with the same value do not add up. Switching off erases the entry whatever its
// count, so a surface driven from here should not also be counted through raiseDemand.
void MonitorCoordinator::setDemand(MonitorSurface surface, bool on) {
    const bool present = demand_.count(surface) > 0;
    if (on && !present) {
        demand_[surface] = 1;
        apply();
    } else if (!on && present) {
        demand_.erase(surface);
        scheduleApply();
    }
}

void MonitorCoordinator::refreshWindowVisibility() {
    const bool visible = windowsVisibleProvider_ && windowsVisibleProvider_();
    if (visible == windowsVisible_) return;
    windowsVisible_ = visible;
    // A window appearing applies at once; the last one going away only after the debounce.
    if (visible)
        apply();
    else
        scheduleApply();
}

void MonitorCoordinator::refreshBudget() {
    auto& power = platform::port<platform::PowerSource>();
    // Low power mode is tested first and so wins over battery when both hold.
    const PowerBudget next = power.lowPowerMode() ? PowerBudget::lowPower
                             : power.onBattery()  ? PowerBudget::battery
                                                  : PowerBudget::wall;
    if (next == budget_) return;
    budget_ = next;
    apply();
}

void MonitorCoordinator::setScreensAsleep(bool asleep) {
    if (asleep == screensAsleep_) return;
    screensAsleep_ = asleep;
    apply();
}

// Clearing started_ turns apply calls that arrive later, such as queued observer work, into
// no-ops. Forgetting applied_ makes a later startUp give every registered monitor its schedule
// again, instead of trusting a plan that no longer runs.
void MonitorCoordinator::stop() {
    started_ = false;
    pendingApply_.stop();
    applied_.reset();
    demand_.clear();
    if (monitors_.stopAll) {
        monitors_.stopAll();
        return;
    }
    for (TimedMonitor* m : {monitors_.system, monitors_.network, monitors_.packets, monitors_.disk,
                            monitors_.sensors, monitors_.power, monitors_.diskIO, monitors_.drives,
                            monitors_.audio, monitors_.displays, monitors_.tokens, monitors_.tracer,
                            monitors_.apiFlow})
        if (m) m->stop();
}

int MonitorCoordinator::demandCount(MonitorSurface surface) const {
    const auto it = demand_.find(surface);
    return it == demand_.end() ? 0 : it->second;
}

MonitorSurfaceSet MonitorCoordinator::demandedSurfaces() const {
    MonitorSurfaceSet s;
    for (const auto& [surface, count] : demand_) s.insert(surface);
    return s;
}

QString MonitorCoordinator::traceLine(const MonitorPlan& p) const {
    QString line = QStringLiteral("[monitors] ");
    // Sleep is tested first, so "dormant" also appears when a demanded popover, floating panel or
    // fleet server keeps the plan from taking its reduced sleeping form.
    line += screensAsleep_ ? QStringLiteral("dormant")
            : windowsVisible_ ? QStringLiteral("visible")
                              : QStringLiteral("background");
    if (budget_ != PowerBudget::wall) line += QStringLiteral(" on ") + toString(budget_);
    // The surfaces as demanded, before the plan drops those of a hidden dashboard.
    QStringList names;
    for (const auto& [surface, count] : demand_) names << toString(surface);
    // The map is ordered by surface value, so the names are sorted here to give the line a stable
    // alphabetical order.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseSensitive) < 0;
    });
    line += QStringLiteral(" surfaces=[") + names.join(QLatin1Char(',')) + QStringLiteral("] detail=");
    line += toString(p.systemDetail) + QLatin1Char(' ') + p.description() + QLatin1Char('\n');
    return line;
}

void MonitorCoordinator::traceApplied(const MonitorPlan& p) const {
    const QByteArray text = traceLine(p).toUtf8();
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stderr);
    std::fflush(stderr);
}

} // namespace kestrova::core
