/*
 * Builds the menu popup's QML window on first use, places it near a given point and carries its
 * commands to the rest of the program. The QML gets this host and the service environment as
 * initial properties. The window's "shown" property decides whether toggleAt() hides or shows:
 * showAt() sets it, and hide() or the visibility handler clears it.
 */
#include "app/dashboard/PopoverHost.h"

#include "app/AppDelegate.h"
#include "app/AppServices.h"
#include "app/AppState.h"
#include "app/LegalService.h"
#include "app/WindowBridge.h"
#include "app/dashboard/DashboardHost.h"
#include "app/dashboard/ServiceEnvironment.h"
#include "core/SystemMonitor.h"

#include <QCursor>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QScreen>
#include <algorithm>

namespace kestrova::app {

PopoverHost::PopoverHost(AppServices& services, AppDelegate* delegate, QObject* parent)
    : QObject(parent), services_(services), delegate_(delegate),
      environment_(std::make_unique<ServiceEnvironment>(ServiceEnvironment::from(services), delegate)) {
    connect(&services.legal(), &LegalService::isAcceptedChanged, this, &PopoverHost::acceptedChanged);
}

PopoverHost::~PopoverHost() {
    // The view lowers its monitor demand while the services still exist.
    engine_.reset();
}

bool PopoverHost::accepted() const { return services_.legal().isAccepted(); }

QQuickWindow* PopoverHost::window() {
    if (window_) return window_;
    // An engine without a window means loading has already been tried and gave none; it is not
    // repeated, and callers must accept null.
    if (engine_) return nullptr;
    engine_ = std::make_unique<QQmlApplicationEngine>();
    // Connected before load() so that warnings from building the view are reported. A sink
    // assigned after the first window() call is never connected.
    if (onWarnings) connect(engine_.get(), &QQmlEngine::warnings, this, onWarnings);
    prepareRootEngine(*engine_);
    engine_->setInitialProperties({{QStringLiteral("services"), QVariant::fromValue<QObject*>(environment_.get())},
                                   {QStringLiteral("host"), QVariant::fromValue<QObject*>(this)}});
    engine_->load(QUrl(QStringLiteral("qrc:/Kestrova/App/MenuPopover.qml")));
    const auto roots = engine_->rootObjects();
    window_ = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(roots.first());
    // An outside click or Escape closes the popup without this host: its demand ends with it.
    if (window_)
        connect(window_, &QWindow::visibleChanged, this, [this](bool visible) {
            if (!visible && window_) window_->setProperty("shown", false);
        });
    return window_;
}

// Centred below the point, or above it when the bottom would overflow, then clamped to the area.
// In a 1920x1080 area at the origin, a 300x400 popup for (1900, 1070) starts at x 1750, y 1074; it
// flips to y 666 and is pulled left to x 1620. The +1 is there because QRect's right() and
// bottom() are the last pixel inside. The inner max keeps the clamp's bounds in order when the
// popup is larger than the area, which then pins it to the left or top edge.
QPoint PopoverHost::placement(QPoint point, QSize size, const QRect& available) {
    int x = point.x() - size.width() / 2;
    int y = point.y() + 4;
    if (y + size.height() > available.bottom() + 1) y = point.y() - 4 - size.height();
    x = std::clamp(x, available.left(), std::max(available.left(), available.right() + 1 - size.width()));
    y = std::clamp(y, available.top(), std::max(available.top(), available.bottom() + 1 - size.height()));
    return {x, y};
}

void PopoverHost::toggleAt(QPoint point) {
    QQuickWindow* w = window();
    if (w && w->property("shown").toBool()) hide();
    else showAt(point);
}

void PopoverHost::showAt(QPoint point) {
    QQuickWindow* w = window();
    if (!w) return;
    // Hosts that give no point (0, 0) leave the pointer as the best guess.
    if (point.isNull()) point = QCursor::pos();
    QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen) screen = QGuiApplication::primaryScreen();
    // With no screen at all, the area is the window's own size at the point, so placement() puts
    // the top left corner on the point.
    const QRect available = screen ? screen->availableGeometry() : QRect(point, w->size());
    w->setPosition(placement(point, w->size(), available));
    w->setProperty("shown", true);
    w->show();
    w->raise();
    w->requestActivate();
}

void PopoverHost::hide() {
    if (!window_) return;
    window_->setProperty("shown", false);
    window_->hide();
}

void PopoverHost::showDashboard() {
    hide();
    WindowBridge::call(WindowBridge::shared().showMain);
}

void PopoverHost::openSection(const QString& section) {
    services_.appState().setSelectionName(section);
    showDashboard();
}

// Text that is neither "floating" nor "quit" is passed on as a section name, so a new command
// needs its own branch ahead of the last one.
void PopoverHost::runCommand(const QString& command) {
    if (command == QLatin1String("floating")) {
        toggleFloatingPanel();
    } else if (command == QLatin1String("quit")) {
        hide();
        WindowBridge::call(WindowBridge::shared().quit);
    } else {
        openSection(command);
    }
}

void PopoverHost::toggleFloatingPanel() {
    // Shown when there is no panel yet or it is hidden, hidden when it shows; the taskbar presence follows.
    if (delegate_) delegate_->toggleFloatingPanel();
}

void PopoverHost::refreshNow() { services_.monitor().refresh(); }

} // namespace kestrova::app
