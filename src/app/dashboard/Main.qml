pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Window
import Kestrova.UI
import Kestrova.App

// The dashboard window "main": one window, 1100 × 700 at first, never smaller than 840 × 540.
ApplicationWindow {
    id: window
    objectName: "main"
    width: 1100
    height: 700
    minimumWidth: 840
    minimumHeight: 540
    visible: false
    required property ServiceEnvironment services
    required property DashboardModel dashboard
    color: Theme.window
    // Linux windows have no subtitle: the section's subtitle stands under its title in the detail.
    title: window.dashboard.gate === "dashboard" ? window.dashboard.title : "Kestrova"
    property int density: window.services.density

    menuBar: DashboardMenuBar { commands: window.dashboard.commands }

    ContentView {
        services: window.services
        dashboard: window.dashboard
        anchors.fill: parent
        // The property is named like a handler, which the linter takes for one.
        // qmllint disable
        onScreen: window.visible && window.visibility !== Window.Minimized
        // qmllint enable
    }
}
