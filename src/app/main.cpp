// The program entry: one copy per session, then the services, the delegate and the main loop.
#include "app/ActivationPolicy.h"
#include "app/AppDelegate.h"
#include "app/AppServices.h"
#include "app/InstanceChannel.h"
#include "app/QmlPlugins.h" // generated: every QML module of src/
#include "app/QuitSignals.h"
#include "app/Relaunch.h"
#include "app/SceneBackend.h"
#include "app/UpdaterService.h"
#include "app/WindowBridge.h"
#include "app/dashboard/DashboardHost.h"
#include "app/dashboard/FloatingPanelHost.h"
#include "app/dashboard/PopoverHost.h"
#include "app/dashboard/TrayController.h"
#include "core/HeapRelease.h"
#include "core/StateFiles.h"
#include "core/SystemMonitor.h"
#include "core/WorkPool.h"
#include "menubar/FloatingPanelController.h"
#include "menubar/MenuBarLabel.h"
#include "platform/OpenFileLimit.h"
#include "platform/Port.h"
#include "platform/StatusItemHost.h"
#include "ui/DesktopSettings.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>
#include <cstdio>

#include <malloc.h>

#ifndef KESTROVA_VERSION
#define KESTROVA_VERSION "0.0.0"
#endif

int main(int argc, char** argv) {
    using namespace kestrova::app;
    // Started by chooseSceneBackend to ask which OpenGL renderer the display has, and nothing else.
    if (qEnvironmentVariableIsSet(kOpenGLProbeVariable)) return printOpenGLRenderer(argc, argv);

    // Before any thread starts. glibc raises its trim threshold with each large block it unmaps (to twice
    // its size, up to 64 MiB), and a thread's arena hands its free top back to the system only past that
    // threshold, which malloc_trim does not lower: after thousands of connections were listed and closed,
    // each pool thread's arena kept about 5 MiB, freed but resident. A fixed threshold keeps the tops going
    // back as they are freed.
    ::mallopt(M_TRIM_THRESHOLD, 128 * 1024);

    // On Wayland with XWayland at hand, run on X11: Wayland clients cannot keep a panel above others
    // or place a popup by the tray icon.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        !qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    // The self-health rules grade descriptor counts up to 8,000; the usual soft limit of 1,024 would make the
    // program fail long before it could notice. Qt polls, so descriptors above 1,024 are safe.
    kestrova::platform::raiseOpenFileLimit();
    QApplication app(argc, argv);
    kestrova::core::keepGlobalPoolForPainting();
    QApplication::setOrganizationName(QStringLiteral("vond"));
    QApplication::setApplicationName(QStringLiteral("Kestrova"));
    QApplication::setApplicationVersion(QStringLiteral(KESTROVA_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("com.vond.Kestrova"));
    // The embedded renderings of the program's icon, so its windows carry it from a build folder too.
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256, 512})
        icon.addFile(QStringLiteral(":/icons/hicolor/%1x%1/apps/com.vond.Kestrova.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);
    // Closing the dashboard never ends the program by itself; the delegate decides.
    QApplication::setQuitOnLastWindowClosed(false);

    // Before any service exists: two copies started together never both run, and a second copy
    // touches no settings or state file.
    InstanceChannel channel;
    if (!channel.claim()) {
        channel.requestShowDashboard();
        std::fputs("Kestrova is already running; its dashboard was asked to come forward.\n", stderr);
        return 0;
    }

    // A save cut short by a kill leaves its copy beside the file; the one running copy clears it.
    kestrova::core::removeLeftoverSaveCopies();
    // Processor-rendered frames are paced at 30 a second; a GPU's render loop paces itself by the display.
    if (chooseSceneBackend()) paceAnimations(30);
    AppServices& services = AppServices::shared();
    // Whatever a load left freed in the heap goes back to the system a few seconds after it went.
    kestrova::core::HeapRelease heapRelease(kestrova::platform::portShared<kestrova::platform::AllocatorHeap>());
    heapRelease.start();
    ActivationPolicy policy;
    AppDelegate delegate(services, policy);

    DashboardHost dashboard(services, &delegate);
    WindowBridge::shared().openMain = [&dashboard] { dashboard.present(); };
    // Without a tray the dashboard is the program's only face: it opens at launch and closing it quits.
    TrayController tray(kestrova::platform::portShared<kestrova::platform::StatusItemHost>());
    delegate.setHasTrayHost(tray.install());
    kestrova::menubar::MenuBarLabel label(&services.monitor(), &services.alerts());
    tray.follow(label);
    // A tray click opens the popover by the icon; a second click closes it.
    PopoverHost popover(services, &delegate);
    tray.onActivate = [&popover](int x, int y) { popover.toggleAt(QPoint(x, y)); };
    // The floating panel's window is built on its first show, under the service environment.
    delegate.floating().setWindowFactory(
        [&services]() -> std::unique_ptr<kestrova::menubar::PanelWindow> {
            return std::make_unique<FloatingPanelHost>(services);
        });
    delegate.floating().setReduceTransparencyProvider(&FloatingPanelHost::reduceTransparency);
    // High contrast turned on or off re-applies the panel's ground at once (the controller itself
    // re-checks the compositing manager while the panel shows).
    QObject::connect(&kestrova::ui::DesktopSettings::instance(), &kestrova::ui::DesktopSettings::preferencesChanged,
                     &delegate.floating(), &kestrova::menubar::FloatingPanelController::reduceTransparencyChanged);

    QObject::connect(&channel, &InstanceChannel::showDashboardRequested, &delegate, &AppDelegate::showDashboard);
    QuitSignals quitSignals;
    QObject::connect(&quitSignals, &QuitSignals::quitRequested, &delegate, [&delegate](int) { delegate.quit(); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, [&delegate] { delegate.willTerminate(); });

    // The dashboard shows once the services hold the user's state, so its first frame is already
    // decided: the section primer, for one, needs the sections visited before this launch.
    const bool opensDashboard = delegate.opensDashboardAtLaunch();
    QTimer::singleShot(0, &delegate, [&delegate, &dashboard, opensDashboard] {
        delegate.didFinishLaunching();
        if (opensDashboard) dashboard.present();
    });
    // Tests restart the real program this way; the new copy must not restart again.
    if (const int after = qEnvironmentVariableIntValue("KESTROVA_TEST_RELAUNCH_MS"); after > 0) {
        qunsetenv("KESTROVA_TEST_RELAUNCH_MS");
        QTimer::singleShot(after, &delegate, [] { relaunchApplication(); });
    }
    const int status = QApplication::exec();
    WindowBridge::shared() = WindowBridge{};
    return status;
}
