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
    // whatever the desktop says. In the light theme each role is the style's own but the placeholder, whose grey
    // is too faint to read. Each colour group is set
    // on its own: a role set for all groups at once would also overwrite the disabled group, whichever
    // binding ran last, and a disabled button would be drawn like an enabled one.
    palette.active.window: Theme.dark ? Theme.window : undefined
    palette.active.windowText: Theme.dark ? Theme.primary : undefined
    palette.active.base: Theme.dark ? Theme.secondaryBackground : undefined
    palette.active.alternateBase: Theme.dark ? Qt.lighter(Theme.secondaryBackground, 1.15) : undefined
    palette.active.text: Theme.dark ? Theme.primary : undefined
    palette.active.placeholderText: Theme.dark ? Theme.tertiary : undefined
    palette.active.button: Theme.dark ? Qt.rgba(0.227, 0.227, 0.235, 1) : undefined
    palette.active.buttonText: Theme.dark ? Theme.primary : undefined
    palette.active.brightText: Theme.dark ? Qt.rgba(1, 1, 1, 1) : undefined
    palette.active.light: Theme.dark ? Qt.rgba(0.282, 0.282, 0.29, 1) : undefined
    palette.active.midlight: Theme.dark ? Qt.rgba(0.267, 0.267, 0.275, 1) : undefined
    palette.active.mid: Theme.dark ? Qt.rgba(0.353, 0.353, 0.369, 1) : undefined
    palette.active.dark: Theme.dark ? Theme.accent : undefined
    palette.active.shadow: Theme.dark ? Qt.rgba(0, 0, 0, 1) : undefined
    palette.active.highlight: Theme.dark ? Theme.accent : undefined
    palette.active.highlightedText: Theme.dark ? Qt.rgba(1, 1, 1, 1) : undefined
    palette.active.toolTipBase: Theme.dark ? Theme.secondaryBackground : undefined
    palette.active.toolTipText: Theme.dark ? Theme.primary : undefined
    palette.active.link: Theme.dark ? Theme.accent : undefined
    palette.inactive.window: Theme.dark ? Theme.window : undefined
    palette.inactive.windowText: Theme.dark ? Theme.primary : undefined
    palette.inactive.base: Theme.dark ? Theme.secondaryBackground : undefined
    palette.inactive.alternateBase: Theme.dark ? Qt.lighter(Theme.secondaryBackground, 1.15) : undefined
    palette.inactive.text: Theme.dark ? Theme.primary : undefined
    palette.inactive.placeholderText: Theme.dark ? Theme.tertiary : undefined
    palette.inactive.button: Theme.dark ? Qt.rgba(0.227, 0.227, 0.235, 1) : undefined
    palette.inactive.buttonText: Theme.dark ? Theme.primary : undefined
    palette.inactive.brightText: Theme.dark ? Qt.rgba(1, 1, 1, 1) : undefined
    palette.inactive.light: Theme.dark ? Qt.rgba(0.282, 0.282, 0.29, 1) : undefined
    palette.inactive.midlight: Theme.dark ? Qt.rgba(0.267, 0.267, 0.275, 1) : undefined
    palette.inactive.mid: Theme.dark ? Qt.rgba(0.353, 0.353, 0.369, 1) : undefined
    palette.inactive.dark: Theme.dark ? Theme.accent : undefined
    palette.inactive.shadow: Theme.dark ? Qt.rgba(0, 0, 0, 1) : undefined
    palette.inactive.highlight: Theme.dark ? Theme.accent : undefined
    palette.inactive.highlightedText: Theme.dark ? Qt.rgba(1, 1, 1, 1) : undefined
    palette.inactive.toolTipBase: Theme.dark ? Theme.secondaryBackground : undefined
    palette.inactive.toolTipText: Theme.dark ? Theme.primary : undefined
    palette.inactive.link: Theme.dark ? Theme.accent : undefined
    // Disabled controls fade in both themes: their fill steps back towards the window and their text is
    // half the theme's tertiary ink, fainter than any text that must be read.
    palette.disabled.button: Theme.dark ? Qt.rgba(0.184, 0.184, 0.192, 1) : Qt.rgba(0.95, 0.95, 0.95, 1)
    palette.disabled.buttonText: Theme.alpha(Theme.tertiary, 0.5)
    palette.disabled.windowText: Theme.alpha(Theme.tertiary, 0.5)
    palette.disabled.text: Theme.alpha(Theme.tertiary, 0.5)
    palette.disabled.window: Theme.dark ? Theme.window : undefined
    palette.disabled.base: Theme.dark ? Theme.secondaryBackground : undefined
    palette.disabled.mid: Theme.dark ? Qt.rgba(0.267, 0.267, 0.275, 1) : undefined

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
