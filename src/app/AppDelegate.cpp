/*
 * Carries the program from the end of launching to its exit and keeps the activation policy in
 * step with the windows. didFinishLaunching starts the services, then fills the shared window
 * bridge and the panel hooks, through which views reach the dashboard, the panel and quit. From
 * then on an application-wide event filter turns window events into visibility refreshes and
 * delayed policy updates on one restartable timer. Leaving goes through beginTermination, which
 * arms the failsafe and stops the monitors, and then willTerminate, which saves and removes the
 * session marker. The terminating flag keeps late window events from starting policy work again.
 */
#include "app/AppDelegate.h"

#include "app/AppServices.h"
#include "app/AppState.h"
#include "app/LegalService.h"
#include "app/UserSettings.h"
#include "app/WindowBridge.h"
#include "core/DiagnosticsJournal.h"
#include "core/LifecycleLog.h"
#include "core/MetricHistoryRecorder.h"
#include "core/MonitorCoordinator.h"
#include "core/Shell.h"
#include "core/UserDefaults.h"
#include "menubar/FloatingPanelController.h"
#include "menubar/FloatingPanelHooks.h"
#include "progression/RigProgress.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWindow>
#include <chrono>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace kestrova::app {
namespace {

using core::lifecycle;

// Shown and decorated; a minimised window still counts, as it is still open.
bool isTitled(const QWindow* window) {
    if (!window->isTopLevel() || !window->isVisible()) return false;
    const Qt::WindowFlags flags = window->flags();
    if (flags.testFlag(Qt::FramelessWindowHint)) return false;
    // Popups, tooltips, splash screens and tool windows have other types, so an open menu neither
    // keeps the program regular nor holds off a quit.
    const Qt::WindowType type = window->type();
    return type == Qt::Window || type == Qt::Dialog;
}

// A minimised window stays "visible" to Qt but shows nothing, so its views need no fresh figures.
bool isTitledOnScreen(const QWindow* window) {
    return isTitled(window) && !window->windowStates().testFlag(Qt::WindowMinimized);
}

// A minimised dashboard counts 0 with onScreenOnly and 1 without.
int titledWindows(bool onScreenOnly) {
    int count = 0;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (onScreenOnly ? isTitledOnScreen(window) : isTitled(window)) ++count;
    }
    return count;
}

} // namespace

// The detached thread captures nothing but the delay, so it needs no object that the shutdown may
// already have destroyed. A normal exit within the delay ends it before it acts.
void startQuitFailsafe(double seconds) {
    std::thread([seconds] {
        // The kernel keeps 15 characters of a thread's name.
        pthread_setname_np(pthread_self(), "Kestrova.quitFa");
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        core::writeJournal(1, QStringLiteral("quit"),
                           QStringLiteral("Quit did not complete within 5 s; the failsafe forced the exit."));
        // _exit bypasses willTerminate, so the marker has to go here.
        core::removeSessionMarker();
        ::_exit(0);
    }).detach();
}

AppDelegate::AppDelegate(AppServices& services, ActivationPolicy& policy, QObject* parent)
    : QObject(parent), services_(services), policy_(policy),
      floating_(std::make_unique<menubar::FloatingPanelController>(services.defaults())),
      failsafe_([] { startQuitFailsafe(failsafeSeconds); }) {
    policyWorkItem_.setSingleShot(true);
    connect(&policyWorkItem_, &QTimer::timeout, this, &AppDelegate::updateActivationPolicy);
    services_.setWindowsVisibleProvider([this] { return visibleTitledWindows() > 0; });
    // The demand is recorded first, so the visibility refresh and the scheduled apply work from
    // the panel's new state.
    floating_->onSurfaceDemand = [this](bool shown) {
        auto& coordinator = services_.coordinator();
        coordinator.setDemand(core::MonitorSurface::floatingPanel, shown);
        coordinator.refreshWindowVisibility();
        coordinator.scheduleApply();
    };
    connect(floating_.get(), &menubar::FloatingPanelController::didHide, this, [this] { schedulePolicyUpdate(0.05); });
}

// The bridge's callbacks may stay behind: they hold a QPointer and do nothing once this object is
// gone. The visibility provider captures a plain this, so it is withdrawn here, which means the
// services must outlive the delegate.
AppDelegate::~AppDelegate() {
    menubar::FloatingPanelHooks::shared() = menubar::FloatingPanelHooks{};
    if (watchingWindows_ && qApp) qApp->removeEventFilter(this);
    services_.setWindowsVisibleProvider({});
}

bool AppDelegate::opensDashboardAtLaunch() const {
    return !LegalService::isCurrentVersionAccepted(services_.defaults()) || !hasTrayHost_;
}

void AppDelegate::didFinishLaunching() {
    services_.start();
    if (!LegalService::isCurrentVersionAccepted(services_.defaults())) {
        QPointer<AppDelegate> self = this;
        // Acceptance is read again when the delay ends, as the user may have accepted in the
        // meantime.
        QTimer::singleShot(800, this, [self] {
            if (self && !LegalService::isCurrentVersionAccepted(self->services_.defaults())) self->showDashboard();
        });
    }
    QPointer<AppDelegate> self = this;
    WindowBridge& bridge = WindowBridge::shared();
    bridge.showMain = [self] { if (self) self->showDashboard(); };
    bridge.toggleFloating = [self] { if (self) self->toggleFloatingPanel(); };
    bridge.hideFloating = [self] { if (self) self->hideFloatingPanel(); };
    bridge.applyFloatingLevel = [self] { if (self) self->floating_->applyLevel(); };
    bridge.applyFloatingGround = [self] { if (self) self->floating_->applyGround(); };
    bridge.quit = [self] { if (self) self->quit(); };
    // The floating monitor view reaches the same actions through its own hooks, and claims or withdraws
    // the panel's demand as its page changes.
    menubar::FloatingPanelHooks& hooks = menubar::FloatingPanelHooks::shared();
    hooks.showMain = [] { WindowBridge::call(WindowBridge::shared().showMain); };
    hooks.hideFloating = [] { WindowBridge::call(WindowBridge::shared().hideFloating); };
    hooks.applyFloatingLevel = [] { WindowBridge::call(WindowBridge::shared().applyFloatingLevel); };
    hooks.applyFloatingGround = [] { WindowBridge::call(WindowBridge::shared().applyFloatingGround); };
    hooks.setDemand = [self](bool shown) {
        if (self && self->floating_->onSurfaceDemand) self->floating_->onSurfaceDemand(shown);
    };

    // The flag keeps a second call from connecting focusWindowChanged twice.
    if (qApp && !watchingWindows_) {
        qApp->installEventFilter(this);
        watchingWindows_ = true;
        if (auto* gui = qobject_cast<QGuiApplication*>(qApp)) {
            connect(gui, &QGuiApplication::focusWindowChanged, this, [this] { schedulePolicyUpdate(0.05); });
        }
    }
    updateActivationPolicy();
}

// Observes without consuming: the base class returns false, so the event still reaches its window.
bool AppDelegate::eventFilter(QObject* watched, QEvent* event) {
    if (auto* window = qobject_cast<QWindow*>(watched); window && window->isTopLevel()) {
        switch (event->type()) {
        case QEvent::Close:
            // The window is still visible now; look again once it has gone.
            schedulePolicyUpdate(0.2);
            // Deferred to the next turn of the event loop, when the close has been handled. The
            // hasCoordinator check keeps a window event from creating the coordinator as a side
            // effect.
            QTimer::singleShot(0, this, [this] {
                if (services_.hasCoordinator()) services_.coordinator().refreshWindowVisibility();
            });
            if (!hasTrayHost_ && !isTerminating_) {
                // Nowhere else to live: closing the dashboard quits, but not while it is only minimised.
                QTimer::singleShot(0, this, [this] {
                    // A window that refused to close, or another that is minimised, still gives at
                    // least 1 here and keeps the program running.
                    if (openTitledWindows() == 0) quit();
                });
            }
            break;
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::WindowStateChange:
            if (services_.hasCoordinator()) services_.coordinator().refreshWindowVisibility();
            schedulePolicyUpdate(0.05);
            break;
        default: break;
        }
    }
    return QObject::eventFilter(watched, event);
}

int AppDelegate::visibleTitledWindows() const {
    // A provider replaces the whole count, panel included, and serves openTitledWindows too, so
    // with one set both methods give the same number.
    if (titledWindows_) return titledWindows_();
    return (floating_->isVisible() ? 1 : 0) + titledWindows(true);
}

int AppDelegate::openTitledWindows() const {
    if (titledWindows_) return titledWindows_();
    return (floating_->isVisible() ? 1 : 0) + titledWindows(false);
}

void AppDelegate::updateActivationPolicy() {
    if (isTerminating_) return;
    // Counts evaluations, not changes: the policy object ignores a value equal to its current one.
    ++policyUpdates_;
    const bool regular = settings::alwaysShowInDock(services_.defaults()) || visibleTitledWindows() > 0;
    policy_.set(regular ? ActivationPolicy::Policy::regular : ActivationPolicy::Policy::accessory);
}

void AppDelegate::schedulePolicyUpdate(double seconds) {
    if (isTerminating_) return;
    // A burst of triggers yields one update, `seconds` after the last.
    policyWorkItem_.start(static_cast<int>(seconds * 1000.0));
}

void AppDelegate::showDashboard() {
    // Set at once rather than through the timer, so the program is already regular when the window
    // comes up.
    policy_.set(ActivationPolicy::Policy::regular);
    qCDebug(lifecycle).noquote() << "AppDelegate showDashboard";
    const WindowBridge& bridge = WindowBridge::shared();
    // This class never fills openMain. Without it, the first titled window found is raised, and
    // with no such window nothing comes forward, though dashboardShown is still emitted.
    if (bridge.openMain) {
        bridge.openMain();
    } else {
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            if (!isTitled(window)) continue;
            window->raise();
            window->requestActivate();
            break;
        }
    }
    emit dashboardShown();
}

void AppDelegate::toggleFloatingPanel() {
    if (floating_->hasPanel() && floating_->isVisible()) {
        floating_->hide();
    } else {
        floating_->show();
    }
    schedulePolicyUpdate(0.05);
}

void AppDelegate::hideFloatingPanel() {
    floating_->hide();
    schedulePolicyUpdate(0.05);
}

void AppDelegate::quit() {
    beginTermination();
    // The loop ends on its next turn, so the event that asked for the quit can finish. The context
    // is qApp rather than this, so destroying the delegate in between does not cancel the exit.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
}

void AppDelegate::beginTermination() {
    if (isTerminating_) return;
    // Set before the steps below: a didHide raised by hiding the panel reaches
    // schedulePolicyUpdate, which then returns early and leaves the timer stopped.
    isTerminating_ = true;
    qCDebug(lifecycle).noquote() << "AppDelegate beginTermination";
    // Armed before the coordinator stops, so a stall in that step is covered too.
    if (failsafe_) failsafe_();
    policyWorkItem_.stop();
    if (services_.hasCoordinator()) services_.coordinator().stop();
    floating_->isTerminating = true;
    floating_->hide();
}

void AppDelegate::willTerminate() {
    // Does nothing after quit(), which has already run it; an exit that came another way gets its
    // monitors stopped and its failsafe here.
    beginTermination();
    // A stall here is what the failsafe exists for; tests provoke one on purpose.
    if (const int stall = qEnvironmentVariableIntValue("KESTROVA_TEST_QUIT_STALL"); stall > 0) {
        // With a value of 10, the default failsafe ends the process about 5 s after
        // beginTermination, before this sleep returns.
        std::this_thread::sleep_for(std::chrono::seconds(stall));
    }
    // Nothing the program started (a du over a large folder, systemctl, pactl) outlives it.
    core::Shell::endRunning();
    services_.metricHistory().flushNow();
    services_.rig().flushPendingSave(); // progress earned in the last second
    // Comes last, so a process killed while saving leaves its marker behind.
    core::removeSessionMarker();
}

} // namespace kestrova::app
