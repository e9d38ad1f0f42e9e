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

    // The controls take the theme's colours in the dark theme: the Basic style's own palette is light
    // whatever the desktop says. In the light theme each role is reset to the style's own.
    palette.window: Theme.dark ? Theme.window : undefined
    palette.windowText: Theme.dark ? Theme.primary : undefined
    palette.base: Theme.dark ? Theme.secondaryBackground : undefined
    palette.alternateBase: Theme.dark ? Qt.lighter(Theme.secondaryBackground, 1.15) : undefined
    palette.text: Theme.dark ? Theme.primary : undefined
    palette.placeholderText: Theme.dark ? Theme.tertiary : undefined
    palette.button: Theme.dark ? Qt.rgba(0.227, 0.227, 0.235, 1) : undefined
    palette.buttonText: Theme.dark ? Theme.primary : undefined
    palette.brightText: Theme.dark ? Qt.rgba(1, 1, 1, 1) : undefined
    palette.light: Theme.dark ? Qt.rgba(0.282, 0.282, 0.29, 1) : undefined
    palette.midlight: Theme.dark ? Qt.rgba(0.267, 0.267, 0.275, 1) : undefined
    palette.mid: Theme.dark ? Qt.rgba(0.353, 0.353, 0.369, 1) : undefined
    palette.dark: Theme.dark ? Theme.accent : undefined
    palette.shadow: Theme.dark ? Qt.rgba(0, 0, 0, 1) : undefined
    palette.highlight: Theme.dark ? Theme.accent : undefined
    palette.highlightedText: Theme.dark ? Qt.rgba(1, 1, 1, 1) : undefined
    palette.toolTipBase: Theme.dark ? Theme.secondaryBackground : undefined
    palette.toolTipText: Theme.dark ? Theme.primary : undefined
    palette.link: Theme.dark ? Theme.accent : undefined
    palette.disabled.button: Theme.dark ? Qt.rgba(0.184, 0.184, 0.192, 1) : undefined
    palette.disabled.buttonText: Theme.dark ? Theme.tertiary : undefined
    palette.disabled.windowText: Theme.dark ? Theme.tertiary : undefined
    palette.disabled.text: Theme.dark ? Theme.tertiary : undefined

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
