pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kestrova.UI
import Kestrova.App

// The window's menus. Shift+] reaches us as "}" on most layouts, so both spellings are bound.
MenuBar {
    id: bar
    required property MenuCommands commands
    Menu {
        title: "Kestrova"
        Action { text: "About Kestrova"; onTriggered: bar.commands.about() }
        MenuItem {
            visible: bar.commands.offersUpdateCheck
            height: visible ? implicitHeight : 0
            action: Action { text: "Check for Updates…"; onTriggered: bar.commands.checkForUpdates() }
        }
        MenuSeparator {}
        // The QML tools of Qt 6.4 do not know the standard keys; the program does.
        Action { text: "Quit Kestrova"; shortcut: StandardKey.Quit; onTriggered: bar.commands.quit() } // qmllint disable
    }
    Menu {
        title: "Edit"
        // Sent to the focused view: the process table quits its selection.
        Action { text: "Delete"; enabled: EditCommands.canDelete; onTriggered: EditCommands.performDelete() }
    }
    Menu {
        title: "Monitor"
        Action { text: "Open Dashboard"; shortcut: "Ctrl+0"; onTriggered: bar.commands.openDashboard() }
        MenuSeparator {}
        Action { text: "Next Section"; shortcut: "Ctrl+Shift+]"; onTriggered: bar.commands.nextSection() }
        Action { text: "Previous Section"; shortcut: "Ctrl+Shift+["; onTriggered: bar.commands.previousSection() }
        MenuSeparator {}
        Action { text: "Toggle Floating Monitor"; shortcut: "Ctrl+Alt+F"; onTriggered: bar.commands.toggleFloatingMonitor() }
    }

    Shortcut { sequences: ["Ctrl+}", "Ctrl+Shift+}"]; onActivated: bar.commands.nextSection() }
    Shortcut { sequences: ["Ctrl+{", "Ctrl+Shift+{"]; onActivated: bar.commands.previousSection() }
}
