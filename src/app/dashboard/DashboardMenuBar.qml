pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kestrova.UI

// The window's menus. Shift+] reaches us as "}" on most layouts, so both spellings are bound.
MenuBar {
    Menu {
        title: "Kestrova"
        Action { text: "About Kestrova"; onTriggered: commands.about() }
        MenuItem {
            visible: commands.offersUpdateCheck
            height: visible ? implicitHeight : 0
            action: Action { text: "Check for Updates…"; onTriggered: commands.checkForUpdates() }
        }
        MenuSeparator {}
        Action { text: "Quit Kestrova"; shortcut: StandardKey.Quit; onTriggered: commands.quit() }
    }
    Menu {
        title: "Edit"
        // Sent to the focused view: the process table quits its selection.
        Action { text: "Delete"; enabled: EditCommands.canDelete; onTriggered: EditCommands.performDelete() }
    }
    Menu {
        title: "Monitor"
        Action { text: "Open Dashboard"; shortcut: "Ctrl+0"; onTriggered: commands.openDashboard() }
        MenuSeparator {}
        Action { text: "Next Section"; shortcut: "Ctrl+Shift+]"; onTriggered: commands.nextSection() }
        Action { text: "Previous Section"; shortcut: "Ctrl+Shift+["; onTriggered: commands.previousSection() }
        MenuSeparator {}
        Action { text: "Toggle Floating Monitor"; shortcut: "Ctrl+Alt+F"; onTriggered: commands.toggleFloatingMonitor() }
    }

    Shortcut { sequences: ["Ctrl+}", "Ctrl+Shift+}"]; onActivated: commands.nextSection() }
    Shortcut { sequences: ["Ctrl+{", "Ctrl+Shift+{"]; onActivated: commands.previousSection() }
}
