/*
 * Owns the life of the floating panel: builds the window on first show, places it on a screen,
 * applies level and ground from the settings, and reports through onSurfaceDemand whether live
 * samples are wanted. Closing the window normally just hides it, so the same window serves the
 * next show. While the panel is shown, a timer watches the reduced-transparency state. Without a
 * window, a flag stands in for visibility and the demand logic still runs.
 */
#include "menubar/FloatingPanelController.h"

#include <algorithm>

#include "core/LifecycleLog.h"
#include "core/UserDefaults.h"
#include "menubar/FloatingPanelSettings.h"
#include "menubar/PanelWindow.h"

#include <QPointer>

namespace kestrova::menubar {
using core::lifecycle;

FloatingPanelController::FloatingPanelController(core::UserDefaults& defaults, QObject* parent)
    : QObject(parent), defaults_(defaults) {
    // Polls every three seconds; the very coarse type lets Qt align the wake-ups to whole seconds.
    transparencyWatch_.setInterval(3000);
    transparencyWatch_.setTimerType(Qt::VeryCoarseTimer);
    connect(&transparencyWatch_, &QTimer::timeout, this, [this] {
        if (!reduceTransparency_ || !isVisible()) return;
        // Repaints the ground only when the answer differs from the one last applied.
        if (reduceTransparency_() != appliedReduce_) applyGround();
    });
}

FloatingPanelController::~FloatingPanelController() = default;

bool FloatingPanelController::isVisible() const {
    if (window_) return window_->isVisible();
    return shownWithoutWindow_;
}

void FloatingPanelController::makePanel() {
    // Set before the factory runs, so a missing or failing factory is not tried again on the next
    // show.
    built_ = true;
    if (!factory_) return;
    window_ = factory_();
    if (!window_) return;
    // The window's callbacks may outlive the controller, so they test this pointer. With the
    // controller gone, a close request is granted.
    QPointer<FloatingPanelController> self = this;
    window_->onCloseRequest = [self] { return self ? self->windowShouldClose() : true; };
    window_->onClosing = [self] {
        // A real close withdraws the demand as hide does, without the notification.
        if (!self) return;
        if (self->onSurfaceDemand) self->onSurfaceDemand(false);
        self->transparencyWatch_.stop();
        if (self->window_) self->window_->orderOut();
    };
    if (!window_->restoreFrame()) window_->centre();
    applyGround();
}

// Level, ground and position are set before present(), so the panel appears with its final look
// and place.
void FloatingPanelController::show() {
    if (!built_) makePanel();
    applyLevel();
    applyGround();
    keepOnScreen();
    if (window_) window_->present();
    shownWithoutWindow_ = true;
    if (reduceTransparency_) transparencyWatch_.start();
    // The benchmark page needs no live samples; showing it withdraws a demand left from before.
    if (onSurfaceDemand) onSurfaceDemand(!isBenchmarkPageStored(defaults_));
    qCDebug(lifecycle).noquote() << "FloatingPanelController show";
}

void FloatingPanelController::hide() {
    if (!built_) return;
    // Read before the window is ordered out, or it would be false every time. Hiding a hidden
    // panel still withdraws the demand but does not emit didHide.
    const bool wasVisible = isVisible();
    if (window_) window_->orderOut();
    shownWithoutWindow_ = false;
    transparencyWatch_.stop();
    if (onSurfaceDemand) onSurfaceDemand(false);
    qCDebug(lifecycle).noquote() << "FloatingPanelController hide";
    if (wasVisible) emit didHide();
}

void FloatingPanelController::toggle() {
    if (built_ && isVisible()) {
        hide();
    } else {
        show();
    }
}

void FloatingPanelController::applyLevel() {
    const bool onTop = readFloatingAlwaysOnTop(defaults_);
    if (!window_) return;
    window_->setAlwaysOnTop(onTop);
    if (onTop && window_->isVisible()) window_->raise();
}

void FloatingPanelController::applyGround() {
    const bool reduce = reduceTransparency_ && reduceTransparency_();
    // Recorded even without a window; otherwise the timer would see a difference on each tick.
    if (reduceTransparency_) appliedReduce_ = reduce;
    const double ground = reduce ? 1.0 : readFloatingGroundOpacity(defaults_);
    if (!window_) return;
    // The second argument is false from 0.995 up, so a value a rounding error below 1 still counts
    // as opaque.
    window_->setGround(ground, ground < 0.995);
}

bool FloatingPanelController::windowShouldClose() {
    hide();
    // Refuses the close in normal running, after hiding the panel, and grants it while
    // terminating.
    return isTerminating;
}

// Picks the area that shares most with the frame, the first one if none does; on a tie the earlier
// stays.
QRect FloatingPanelController::fittedFrame(const QRect& frame, const QList<QRect>& areas) {
    if (areas.isEmpty() || !frame.isValid()) return frame;
    QRect area = areas.front();
    qint64 best = 0;
    for (const QRect& a : areas) {
        const QRect common = a.intersected(frame);
        // Widened before multiplying, so the product cannot overflow int.
        const qint64 overlap = qint64(common.width()) * common.height();
        if (!common.isEmpty() && overlap > best) {
            best = overlap;
            area = a;
        }
    }
    // Shrinking first keeps the clamp bounds in order, which std::clamp requires.
    QRect fitted(frame.topLeft(), frame.size().boundedTo(area.size()));
    // QRect::right() is left + width - 1, hence the + 1. In an area 1000 wide from 0, a frame 300
    // wide at 900 moves to 999 - 300 + 1 = 700.
    fitted.moveLeft(std::clamp(fitted.left(), area.left(), area.right() - fitted.width() + 1));
    fitted.moveTop(std::clamp(fitted.top(), area.top(), area.bottom() - fitted.height() + 1));
    return fitted;
}

void FloatingPanelController::keepOnScreen() {
    if (!window_) return;
    const QList<QRect> areas = window_->screenAreas();
    const bool onAScreen = std::any_of(areas.cbegin(), areas.cend(),
                                       [frame = window_->frame()](const QRect& a) { return a.intersects(frame); });
    // Centres only a frame that touches no screen; a partly visible one is just shifted below.
    if (!onAScreen) window_->centre();
    // Read again, because centring may have moved the window.
    const QRect frame = window_->frame();
    const QRect fitted = fittedFrame(frame, areas);
    if (fitted != frame) window_->setFrame(fitted);
}

} // namespace kestrova::menubar
