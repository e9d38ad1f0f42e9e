#include "menubar/FloatingPanelController.h"

#include "core/LifecycleLog.h"

namespace kestrova::menubar {
using core::lifecycle;

FloatingPanelController::FloatingPanelController(QObject* parent) : QObject(parent) {}

void FloatingPanelController::show() {
    hasPanel_ = true;
    applyLevel();
    applyGround();
    visible_ = true;
    if (onSurfaceDemand) onSurfaceDemand(true);
    qCDebug(lifecycle).noquote() << "FloatingPanelController show";
}

void FloatingPanelController::hide() {
    if (!hasPanel_) return;
    const bool wasVisible = visible_;
    visible_ = false;
    if (onSurfaceDemand) onSurfaceDemand(false);
    qCDebug(lifecycle).noquote() << "FloatingPanelController hide";
    if (wasVisible) emit didHide();
}

void FloatingPanelController::applyLevel() {}

void FloatingPanelController::applyGround() {}

} // namespace kestrova::menubar
