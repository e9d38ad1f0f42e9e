#include "app/dashboard/TrayController.h"

#include "app/WindowBridge.h"
#include "menubar/MenuBarLabel.h"
#include "platform/StatusItemHost.h"

namespace kestrova::app {

TrayController::TrayController(std::shared_ptr<platform::StatusItemHost> host, QObject* parent)
    : QObject(parent), host_(std::move(host)) {
    if (!host_) return;
    host_->onActivate = [this](int x, int y) {
        if (onActivate) onActivate(x, y);
        else WindowBridge::call(WindowBridge::shared().showMain);
    };
    host_->onSecondaryActivate = [] { WindowBridge::call(WindowBridge::shared().showMain); };
    host_->onMenuEntry = [this](platform::StatusItemHost::MenuEntry entry) {
        using Entry = platform::StatusItemHost::MenuEntry;
        switch (entry) {
        case Entry::showSummary: host_->onActivate(0, 0); break; // at the pointer: the menu gives no point
        case Entry::openDashboard: WindowBridge::call(WindowBridge::shared().showMain); break;
        case Entry::floatingMonitor: WindowBridge::call(WindowBridge::shared().toggleFloating); break;
        case Entry::quit: WindowBridge::call(WindowBridge::shared().quit); break;
        }
    };
    host_->setSymbol(menubar::MenuBarLabel::symbolFor(0));
    host_->setLabel(menubar::MenuBarLabel::textFor(0, 0),
                    tooltipText(menubar::MenuBarLabel::accessibilityTextFor(0, 0, 0)));
}

bool TrayController::install() {
    installed_ = host_ && host_->isAvailable() && host_->show();
    return installed_;
}

QString TrayController::tooltipText(const QString& accessibilityText) { return accessibilityText.toHtmlEscaped(); }

void TrayController::follow(menubar::MenuBarLabel& label) {
    connect(&label, &menubar::MenuBarLabel::changed, this, [this, &label] { show(label); });
    show(label);
}

void TrayController::show(const menubar::MenuBarLabel& label) {
    if (!host_) return;
    host_->setSymbol(label.symbol());
    host_->setLabel(label.text(), tooltipText(label.accessibilityText()));
}

} // namespace kestrova::app
