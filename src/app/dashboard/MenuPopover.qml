pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window
import Kestrova.UI
import Kestrova.App
import Kestrova.Menubar

// The tray popover's window: a frameless popup that an outside click or Escape closes. While it shows,
// the monitors run on the popover's schedule.
Window {
    id: window
    objectName: "menuPopover"
    required property ServiceEnvironment services
    required property PopoverHost host
    flags: Qt.Popup | Qt.FramelessWindowHint
    color: Theme.window
    width: view.implicitWidth
    height: view.implicitHeight
    visible: false
    title: "Kestrova"
    property int density: window.services.density

    // Whether the popover is on screen: its host sets it on showing and on every way of closing.
    property bool shown: false

    MonitorSurfaceModifier {
        surface: "menuPopover"
        active: window.shown
    }

    MenuBarView {
        id: view
        focus: true
        monitor: window.services.monitor
        network: window.services.network
        packets: window.services.packets
        cache: window.services.cache
        ledger: window.services.tokens
        providerUsage: window.services.providerUsage
        cleaner: window.services.memoryCleaner
        sensors: window.services.sensors
        rig: window.services.rig
        accepted: window.host.accepted
        density: window.density
        onSectionRequested: (section) => window.host.openSection(section)
        onCommandRequested: (command) => window.host.runCommand(command)
        onRefreshRequested: window.host.refreshNow()
        onDashboardRequested: window.host.showDashboard()
        Keys.onEscapePressed: window.close()
    }
}
