#pragma once

#include "core/MonitorPlan.h"
#include "core/TimedMonitor.h"

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <map>
#include <optional>

namespace kestrova::core {

class UserDefaults;

// The thirteen monitors as the service container holds them (not owned). A null entry is skipped.
struct MonitorRegistry {
    TimedMonitor* system = nullptr;
    TimedMonitor* network = nullptr;
    TimedMonitor* packets = nullptr;
    TimedMonitor* disk = nullptr;
    TimedMonitor* sensors = nullptr;
    TimedMonitor* power = nullptr;
    TimedMonitor* diskIO = nullptr;
    TimedMonitor* drives = nullptr;
    TimedMonitor* audio = nullptr;
    TimedMonitor* displays = nullptr;
    TimedMonitor* tokens = nullptr;
    TimedMonitor* tracer = nullptr;
    TimedMonitor* apiFlow = nullptr;
    // SystemMonitor::setProcessDetail.
    std::function<void(ProcessDetail)> setSystemDetail;
    // The container's stop-all (every monitor and the provider usage timer). When unset, stop() stops
    // the thirteen monitors itself.
    std::function<void()> stopAll;
};

// Starts, re-times and stops the sampling monitors from what is on screen, whether the displays
// sleep and the power budget. Rising demand applies at once; falling demand after a debounce
// (2 s) unless something else applies first. Only monitors whose schedule changed are touched.
// Main thread only.
class MonitorCoordinator : public QObject {
    Q_OBJECT
public:
    // `defaults` is read afresh on every apply for the eight refresh intervals.
    MonitorCoordinator(MonitorRegistry monitors, UserDefaults& defaults, QObject* parent = nullptr);
    ~MonitorCoordinator() override;

    // Whether some titled window of the program (dashboard, floating panel) is visible and not
    // covered. Set by the container; without it no window counts as visible.
    void setWindowsVisibleProvider(std::function<bool()> provider);
    // Tests shorten the debounce; the program keeps 2 s.
    void setDebounceInterval(std::chrono::milliseconds interval);

    // The container's start-up: started, refreshWindowVisibility, start, apply. Demand recorded
    // before this counts in the first apply.
    void startUp();
    // Registers the display-sleep, power and wake observers, then refreshBudget. Does not set started.
    void start();
    // Cancels a pending debounced apply; then, when started, computes the plan and applies the change.
    void apply();
    // The debounced apply.
    void scheduleApply();

    void raiseDemand(MonitorSurface surface);
    void lowerDemand(MonitorSurface surface);
    // An uncounted switch for surfaces owned by one object (fleetBroadcast, floatingPanel).
    void setDemand(MonitorSurface surface, bool on);

    // Call whenever a titled window is shown, hidden, minimised, restored, exposed or closed.
    void refreshWindowVisibility();
    void refreshBudget();
    // The displays went to sleep (true) or woke (false).
    void setScreensAsleep(bool asleep);

    // Quit: nothing applies any more and every monitor stops.
    void stop();

    // The line written to standard error for an applied plan when tracing.
    QString traceLine(const MonitorPlan& plan) const;

    // State, for the container and tests.
    bool isStarted() const { return started_; }
    bool isTracing() const { return tracing_; }
    bool windowsVisible() const { return windowsVisible_; }
    bool screensAsleep() const { return screensAsleep_; }
    PowerBudget budget() const { return budget_; }
    const std::optional<MonitorPlan>& applied() const { return applied_; }
    bool hasPendingApply() const { return pendingApply_.isActive(); }
    int demandCount(MonitorSurface surface) const;
    MonitorSurfaceSet demandedSurfaces() const;

private:
    void applySchedule(const MonitorSchedule& next, const std::optional<MonitorSchedule>& old,
                       TimedMonitor* monitor);
    void traceApplied(const MonitorPlan& plan) const;

    MonitorRegistry monitors_;
    UserDefaults& defaults_;
    std::map<MonitorSurface, int> demand_;
    bool windowsVisible_ = false;
    bool screensAsleep_ = false;
    PowerBudget budget_ = PowerBudget::wall;
    std::optional<MonitorPlan> applied_;
    QTimer pendingApply_;
    bool started_ = false;
    bool observing_ = false;
    const bool tracing_;
    std::function<bool()> windowsVisibleProvider_;
};

} // namespace kestrova::core
