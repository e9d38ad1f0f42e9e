#pragma once

#include "menubar/PanelWindow.h"

#include <QObject>
#include <QPointer>
#include <QQmlError>
#include <QTimer>
#include <functional>
#include <memory>

class QQmlApplicationEngine;
#include <QQuickWindow>

namespace kestrova::app {

class AppServices;
class ServiceEnvironment;

// The floating panel's Quick window: a utility window on every workspace, out of the taskbar and pager,
// above other windows while the setting asks for it. Close requests go to the controller; the frame is
// saved under "KestrovaFloatingPanel" a moment after each move or resize.
class FloatingPanelHost : public QObject, public menubar::PanelWindow {
    Q_OBJECT
public:
    using WarningSink = std::function<void(const QList<QQmlError>&)>;
    // Tools pass a sink to see the view's QML warnings, from loading on.
    explicit FloatingPanelHost(AppServices& services, QObject* parent = nullptr, WarningSink onWarnings = {});
    ~FloatingPanelHost() override;

    QQuickWindow* quickWindow() const { return window_; }

    bool isVisible() const override;
    void present() override;
    void orderOut() override;
    void raise() override;
    void setAlwaysOnTop(bool onTop) override;
    void setGround(double opacity, bool blur) override;
    QRect frame() const override;
    void setFrame(const QRect& frame) override;
    QList<QRect> screenAreas() const override;
    void centre() override;
    bool restoreFrame() override;

    // Whether the desktop asks for less transparency: no compositing manager on X11.
    static bool reduceTransparency();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void saveFrame();
    void applyX11Hints();

    AppServices& services_;
    std::unique_ptr<ServiceEnvironment> environment_;
    std::unique_ptr<QQmlApplicationEngine> engine_;
    QPointer<QQuickWindow> window_;
    QTimer saveTimer_;
    bool onTop_ = true;
};

} // namespace kestrova::app
