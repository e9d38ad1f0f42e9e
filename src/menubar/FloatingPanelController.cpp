#include "menubar/FloatingPanelController.h"

#include <QLoggingCategory>

namespace kestrova::menubar {
namespace {
// Lifecycle events, off unless "com.vond.Kestrova.lifecycle.debug" is enabled (tests read the order).
const QLoggingCategory& lifecycle() {
    static const QLoggingCategory category("com.vond.Kestrova.lifecycle", QtWarningMsg);
    return category;
}
} // namespace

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
