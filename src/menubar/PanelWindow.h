#pragma once

#include <QList>
#include <QRect>
#include <functional>

namespace kestrova::menubar {

// The floating panel's window as the controller sees it, so the controller's state machine runs
// without a display. The real one is a Quick window with window-manager hints; tests use a fake.
class PanelWindow {
public:
    virtual ~PanelWindow() = default;

    virtual bool isVisible() const = 0;
    // Shows the window, raises it and gives it the focus.
    virtual void present() = 0;
    virtual void orderOut() = 0;
    virtual void raise() = 0;
    virtual void setAlwaysOnTop(bool onTop) = 0;
    // The ground's opacity behind the page, and whether the blur behind the window is shown.
    virtual void setGround(double opacity, bool blur) = 0;

    virtual QRect frame() const = 0;
    // The usable area of each screen, in the platform's order.
    virtual QList<QRect> screenAreas() const = 0;
    virtual void centre() = 0;
    virtual void setFrame(const QRect& frame) = 0;
    // Restores the saved frame; false when there was none to restore.
    virtual bool restoreFrame() = 0;

    // Set by the controller. A close request (window manager, keyboard): true lets the window close.
    std::function<bool()> onCloseRequest;
    // The window is closing for real.
    std::function<void()> onClosing;
};

} // namespace kestrova::menubar
