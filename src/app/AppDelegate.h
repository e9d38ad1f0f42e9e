#pragma once

#include "app/ActivationPolicy.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>

class QWindow;

namespace kestrova::menubar {
class FloatingPanelController;
}

namespace kestrova::app {

class AppServices;

// The application's lifecycle: start-up wiring once launching has finished, the taskbar policy, the
// show-dashboard requests, and the quit path with its failsafe. Main thread only, except the failsafe.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    static constexpr double failsafeSeconds = 5.0;

    AppDelegate(AppServices& services, ActivationPolicy& policy, QObject* parent = nullptr);
    ~AppDelegate() override;

    menubar::FloatingPanelController& floating() const { return *floating_; }
    bool isTerminating() const { return isTerminating_; }
    // Without a system tray host the dashboard opens at launch and closing it quits.
    void setHasTrayHost(bool hasTray) { hasTrayHost_ = hasTray; }
    // The titled windows the policy and the coordinator count: by default the application's visible,
    // decorated top-level windows that are not minimised, and the floating panel while it shows.
    void setTitledWindowsProvider(std::function<int()> provider) { titledWindows_ = std::move(provider); }
    // What beginTermination starts; the program's is startQuitFailsafe(5 s). Tests replace it.
    void setFailsafeStarter(std::function<void()> starter) { failsafe_ = std::move(starter); }

    // Launching has finished: start the services, fill the window bridge, watch the windows, apply the
    // policy; the dashboard comes forward 0.8 s later when the agreement still waits for acceptance.
    void didFinishLaunching();
    // Whether the dashboard opens as the program starts (agreement pending, or nowhere else to live).
    bool opensDashboardAtLaunch() const;

    void showDashboard();
    void updateActivationPolicy();
    void schedulePolicyUpdate(double seconds);
    void toggleFloatingPanel();
    void hideFloatingPanel();
    void quit();
    // Runs at most once: the failsafe thread, then the monitors stop and the panel hides.
    void beginTermination();
    // The last moment before the process exits normally: flush the history, remove the marker.
    void willTerminate();

    int policyUpdates() const { return policyUpdates_; }
    int visibleTitledWindows() const;

signals:
    void dashboardShown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // As visibleTitledWindows, minimised windows included: what decides that the last one was closed.
    int openTitledWindows() const;

    AppServices& services_;
    ActivationPolicy& policy_;
    std::unique_ptr<menubar::FloatingPanelController> floating_;
    QTimer policyWorkItem_;
    bool isTerminating_ = false;
    bool hasTrayHost_ = false;
    bool watchingWindows_ = false;
    int policyUpdates_ = 0;
    std::function<int()> titledWindows_;
    std::function<void()> failsafe_;
};

// Starts the thread "Kestrova.quitFailsafe": after `seconds` it journals the forced exit, removes the
// session marker and ends the process with status 0 without running exit handlers.
void startQuitFailsafe(double seconds);

} // namespace kestrova::app
