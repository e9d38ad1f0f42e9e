#include "app/dashboard/FloatingPanelHost.h"
#include "menubar/FloatingPanelController.h"

#include "app/AppServices.h"
#include "app/dashboard/DashboardHost.h"
#include "app/dashboard/ServiceEnvironment.h"
#include "core/UserDefaults.h"
#include "ui/DesktopSettings.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <algorithm>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QScreen>
#include <xcb/xcb.h>

namespace kestrova::app {

namespace {

const QString frameKey = QStringLiteral("KestrovaFloatingPanel");

xcb_connection_t* x11Connection() {
    if (auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        return x11->connection();
    return nullptr;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name, bool onlyIfExists = false) {
    const auto cookie = xcb_intern_atom(c, onlyIfExists ? 1 : 0, static_cast<uint16_t>(qstrlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return a;
}

} // namespace

FloatingPanelHost::FloatingPanelHost(AppServices& services, QObject* parent, WarningSink onWarnings)
    : QObject(parent), services_(services),
      environment_(std::make_unique<ServiceEnvironment>(ServiceEnvironment::from(services), nullptr)) {
    saveTimer_.setSingleShot(true);
    saveTimer_.setInterval(500);
    connect(&saveTimer_, &QTimer::timeout, this, &FloatingPanelHost::saveFrame);

    engine_ = std::make_unique<QQmlApplicationEngine>();
    prepareRootEngine(*engine_);
    if (onWarnings) connect(engine_.get(), &QQmlEngine::warnings, this, std::move(onWarnings));
    engine_->setInitialProperties({{QStringLiteral("services"), QVariant::fromValue<QObject*>(environment_.get())}});
    engine_->load(QUrl(QStringLiteral("qrc:/Kestrova/App/FloatingPanel.qml")));
    const auto roots = engine_->rootObjects();
    window_ = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(roots.first());
    if (!window_) return;
    // A utility window: no taskbar button of its own, no focus taken from other programs on show.
    window_->setFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    window_->installEventFilter(this);
    for (auto signal : {&QWindow::xChanged, &QWindow::yChanged, &QWindow::widthChanged, &QWindow::heightChanged})
        connect(window_, signal, this, [this] { if (window_ && window_->isVisible()) saveTimer_.start(); });
}

FloatingPanelHost::~FloatingPanelHost() {
    if (saveTimer_.isActive()) saveFrame();
    // Nothing of this host may see the window while it is torn down.
    if (window_) {
        window_->removeEventFilter(this);
        disconnect(window_, nullptr, this, nullptr);
    }
    window_ = nullptr;
    engine_.reset();
}

bool FloatingPanelHost::isVisible() const { return window_ && window_->isVisible(); }

void FloatingPanelHost::present() {
    if (!window_) return;
    if (!window_->isVisible()) applyX11Hints();
    window_->show();
    window_->raise();
    window_->requestActivate();
}

void FloatingPanelHost::orderOut() {
    if (saveTimer_.isActive()) saveFrame();
    if (window_) window_->hide();
}

void FloatingPanelHost::raise() {
    if (window_) window_->raise();
}

void FloatingPanelHost::setAlwaysOnTop(bool onTop) {
    onTop_ = onTop;
    if (!window_) return;
    // Qt maps the hint to _NET_WM_STATE_ABOVE, on a shown window through the window manager.
    window_->setFlag(Qt::WindowStaysOnTopHint, onTop);
}

void FloatingPanelHost::setGround(double opacity, bool blur) {
    if (!window_) return;
    window_->setProperty("groundOpacity", opacity);
    window_->setProperty("blur", blur);
    window_->setProperty("reduceTransparency", reduceTransparency());
    xcb_connection_t* c = x11Connection();
    if (!c) return;
    // KWin blurs what lies behind a window that carries this property (an empty region: the whole
    // window). The atom exists only where KWin has announced it; elsewhere there is no blur to ask for.
    const xcb_atom_t blurBehind = atom(c, "_KDE_NET_WM_BLUR_BEHIND_REGION", true);
    if (blurBehind == XCB_ATOM_NONE) return;
    const auto id = static_cast<xcb_window_t>(window_->winId());
    if (blur) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, blurBehind, XCB_ATOM_CARDINAL, 32, 0, nullptr);
    } else {
        xcb_delete_property(c, id, blurBehind);
    }
    xcb_flush(c);
}

QRect FloatingPanelHost::frame() const { return window_ ? window_->geometry() : QRect(); }

void FloatingPanelHost::setFrame(const QRect& frame) {
    if (window_) window_->setGeometry(frame);
}

QList<QRect> FloatingPanelHost::screenAreas() const {
    QList<QRect> areas;
    for (QScreen* screen : QGuiApplication::screens()) areas.append(screen->availableGeometry());
    return areas;
}

void FloatingPanelHost::centre() {
    if (!window_) return;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect g = window_->geometry();
    g.moveCenter(screen->availableGeometry().center());
    window_->setGeometry(g);
}

bool FloatingPanelHost::restoreFrame() {
    if (!window_) return false;
    // Stored as the text "x y width height"; anything else restores nothing.
    const QStringList parts = services_.defaults().stringValue(frameKey).value_or(QString())
                                  .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 4) return false;
    int v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts[i].toInt(&ok);
        if (!ok) return false;
    }
    if (v[2] <= 0 || v[3] <= 0) return false;
    // Bounded before the window takes it: a window made at a damaged size (2147483647) covers every
    // screen and takes seconds to draw even once.
    constexpr int farthest = 1 << 20;
    for (int& value : v) value = std::clamp(value, -farthest, farthest);
    const QSize size = QSize(v[2], v[3]).expandedTo(window_->minimumSize());
    const QRect stored(QPoint(v[0], v[1]), size);
    const QList<QRect> areas = screenAreas();
    const bool onAScreen = std::any_of(areas.cbegin(), areas.cend(), [&stored](const QRect& a) { return a.intersects(stored); });
    // A frame that meets a screen is fitted to it; one on no screen keeps its place, no larger than a
    // screen, so the panel is centred when it shows rather than pushed to the nearest edge.
    window_->setGeometry(onAScreen || areas.isEmpty()
                             ? menubar::FloatingPanelController::fittedFrame(stored, areas)
                             : QRect(stored.topLeft(), size.boundedTo(areas.front().size())));
    return true;
}

void FloatingPanelHost::saveFrame() {
    saveTimer_.stop();
    if (!window_) return;
    const QRect g = window_->geometry();
    services_.defaults().setValue(frameKey, QStringLiteral("%1 %2 %3 %4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height()));
}

bool FloatingPanelHost::reduceTransparency() {
    // The desktop's high-contrast setting, as the settings portal reports and updates it.
    if (ui::DesktopSettings::instance().highContrast()) return true;
    xcb_connection_t* c = x11Connection();
    if (!c) return false;
    // Without a compositing manager nothing behind the window shows through: draw the ground opaque.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(0);
    const xcb_atom_t selection = atom(c, name.constData());
    if (!screen || selection == XCB_ATOM_NONE) return true;
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    const bool composited = reply && reply->owner != XCB_NONE;
    free(reply);
    return !composited;
}

void FloatingPanelHost::applyX11Hints() {
    xcb_connection_t* c = x11Connection();
    if (!c || !window_) return;
    const auto id = static_cast<xcb_window_t>(window_->winId());
    // On every workspace, and out of the taskbar and the pager. The window manager reads these when the
    // window maps, and drops them when it unmaps, so they are written before each show.
    const uint32_t allDesktops = 0xFFFFFFFF;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atom(c, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 32, 1,
                        &allDesktops);
    QList<xcb_atom_t> states{atom(c, "_NET_WM_STATE_SKIP_TASKBAR"), atom(c, "_NET_WM_STATE_SKIP_PAGER"),
                             atom(c, "_NET_WM_STATE_STICKY")};
    if (onTop_) states.append(atom(c, "_NET_WM_STATE_ABOVE"));
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(states.size()), states.constData());
    xcb_flush(c);
}

bool FloatingPanelHost::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close && watched == window_.data()) {
        const bool mayClose = onCloseRequest ? onCloseRequest() : true;
        if (!mayClose) {
            event->ignore();
            return true;
        }
        if (onClosing) onClosing();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kestrova::app
