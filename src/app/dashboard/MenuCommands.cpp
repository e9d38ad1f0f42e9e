/*
 * Turns menu entries into calls on the shared window bridge, the updater and the app state.
 * Commands that change the section bring the dashboard forward first, then set the selection.
 */
#include "app/dashboard/MenuCommands.h"

#include "app/AppState.h"
#include "app/UpdaterService.h"
#include "app/WindowBridge.h"

namespace kestrova::app {

MenuCommands::MenuCommands(AppState& state, UpdaterService* updater, QObject* parent)
    : QObject(parent), state_(state), updater_(updater) {}

// False without an updater as well as with an unconfigured one. checkForUpdates() asks again
// before it dereferences the pointer, so a null updater makes that command do nothing.
bool MenuCommands::offersUpdateCheck() const { return updater_ && updater_->isConfigured(); }

void MenuCommands::showDashboard() {
    // The delegate's showDashboard once launching finished; the window itself before that.
    const WindowBridge& bridge = WindowBridge::shared();
    WindowBridge::call(bridge.showMain ? bridge.showMain : bridge.openMain);
}

void MenuCommands::about() {
    showDashboard();
    state_.setSelection(NavItem::settings);
}

void MenuCommands::checkForUpdates() {
    if (offersUpdateCheck()) updater_->checkForUpdates();
}

void MenuCommands::openDashboard() { WindowBridge::call(WindowBridge::shared().showMain); }

void MenuCommands::step(int offset) {
    showDashboard();
    state_.setSelection(state_.selection().step(offset));
}

void MenuCommands::toggleFloatingMonitor() { WindowBridge::call(WindowBridge::shared().toggleFloating); }

void MenuCommands::quit() { WindowBridge::call(WindowBridge::shared().quit); }

} // namespace kestrova::app
