pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.Overview

// The process rows under clickable column headers. Clicks, modifier keys, the row menu and the Delete
// key all go to the model, which keeps the selection.
FocusScope {
    id: root
    property var model
    property string resource: "cpu"
    // The flat colour the table stands on, which its rows are painted in.
    property color ground: Theme.window
    readonly property bool isMemory: resource === "memory"
    readonly property var columns: [
        { "title": "PID", "width": 60 },
        { "title": "App", "width": -1 },
        { "title": "Command", "width": -1 },
        { "title": "CPU %", "width": 84 },
        { "title": "Memory", "width": 100 }
    ]
    readonly property real flexibleWidth: Math.max(80, (width - 32 - 60 - 84 - 100 - 4 * 8) / 2)
    function columnWidth(i) { return columns[i].width > 0 ? columns[i].width : flexibleWidth }

    // The Edit menu's Delete reaches the table while it holds the focus (an open menu leaves it there).
    onActiveFocusChanged: if (activeFocus) EditCommands.offerDelete(root.model)
    onFocusChanged: if (!focus) EditCommands.withdrawDelete(root.model)
    Component.onDestruction: EditCommands.withdrawDelete(root.model)

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Row {
            objectName: "header"
            Layout.leftMargin: 16
            spacing: 8
            Repeater {
                model: root.columns
                delegate: Item {
                    id: columnHeader
                    required property var modelData
                    required property int index
                    width: root.columnWidth(index)
                    height: 24
                    Row {
                        anchors.verticalCenter: parent.verticalCenter
                        anchors.right: columnHeader.index >= 3 ? parent.right : undefined
                        spacing: 4
                        PlainLabel {
                            text: columnHeader.modelData.title
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.captionSize
                            font.weight: Font.DemiBold
                            color: root.model.sortColumnIndex === index ? Theme.primary : Theme.secondary
                        }
                        PlainLabel {
                            visible: root.model.sortColumnIndex === index
                            text: root.model.sortAscending ? "▲" : "▼"
                            font.pixelSize: 8
                            color: Theme.secondary
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                    TapHandler { onTapped: root.model.sortByColumn(columnHeader.index) }
                }
            }
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.alpha(Theme.primary, 0.1) }

        ListView {
            id: list
            objectName: "processList"
            // No highlight is drawn, yet the view still glides an empty one after the current row when rows
            // move, and each of its steps costs a frame.
            highlightFollowsCurrentItem: false
            // Rows that a pass moves past the edge of the built range take a pooled delegate instead of
            // building a new one.
            reuseItems: true
            // Only the rows on show: each built row is walked by every frame the window draws and
            // refreshed by every pass, and hundreds of processes change their figures each pass.
            cacheBuffer: 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            focus: true
            model: root.model
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            Keys.onDeletePressed: root.model.deletePressed()
            Keys.onPressed: (event) => { if (event.key === Qt.Key_Backspace) { root.model.deletePressed(); event.accepted = true } }
            // The rows are laid out as a pass lands: laid out while the window polishes, the rows they
            // move ask for one more frame, which then shows nothing new.
            Connections {
                target: root.model
                function onLayoutRefreshed() { list.forceLayout() }
            }

            delegate: Rectangle {
                id: row
                required property int index
                required property int pid
                required property string name
                required property string commandText
                required property bool commandSecondary
                required property string cpuText
                required property real cpuFraction
                required property string memoryText
                required property real memoryFraction
                required property bool selected
                required property url bundleURL
                width: list.width
                height: 24
                // A row put back in the pool takes the command's tooltip with it.
                ListView.onPooled: if (commandTip.parent === command) commandTip.close()
                // Opaque, its stripe laid over the ground: a row that a pass moves is then one rectangle
                // to redraw, where a see-through row left the software renderer a region of every
                // cell's edges to test each node of the window against.
                color: Qt.tint(root.ground, selected ? Theme.alpha(Theme.blue, 0.22)
                                          : index % 2 ? Theme.alpha(Theme.primary, 0.03) : "transparent")

                Row {
                    anchors.fill: parent
                    anchors.leftMargin: 16
                    spacing: 8
                    PlainLabel {
                        width: root.columnWidth(0)
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.pid
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.bodySize
                        color: Theme.primary
                    }
                    Row {
                        width: root.columnWidth(1)
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 6
                        AppIconView { url: row.bundleURL; size: 18; anchors.verticalCenter: parent.verticalCenter }
                        PlainLabel {
                            width: parent.width - 24
                            text: row.name
                            elide: Text.ElideRight
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.bodySize
                            color: Theme.primary
                        }
                    }
                    PlainLabel {
                        id: command
                        width: root.columnWidth(2)
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.commandText
                        elide: Text.ElideMiddle
                        maximumLineCount: 1
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.bodySize
                        color: row.commandSecondary ? Theme.secondary : Theme.primary
                        HoverHandler {
                            onHoveredChanged: {
                                if (hovered) {
                                    commandTip.parent = command
                                    commandTip.text = row.commandText
                                    commandTip.open()
                                } else if (commandTip.parent === command) {
                                    commandTip.close()
                                }
                            }
                        }
                    }
                    CellMeter {
                        width: root.columnWidth(3)
                        height: 20
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.cpuText
                        fraction: row.cpuFraction
                        tint: Theme.blue
                        emphasised: !root.isMemory
                    }
                    CellMeter {
                        width: root.columnWidth(4)
                        height: 20
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.memoryText
                        fraction: row.memoryFraction
                        tint: Theme.purple
                        emphasised: root.isMemory
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.LeftButton | Qt.RightButton
                    onClicked: (mouse) => {
                        if (mouse.button === Qt.RightButton) {
                            rowMenu.targets = root.model.menuTargets(row.index)
                            rowMenu.entries = root.model.menuEntries(rowMenu.targets)
                            if (rowMenu.entries.length > 0) rowMenu.popup()
                            return
                        }
                        list.forceActiveFocus()
                        root.model.clickRow(row.index, mouse.modifiers)
                    }
                }
            }
        }
    }

    // One tooltip for every row's command: a popup in each of hundreds of rows would cost more than
    // the rows themselves.
    PlainToolTip {
        id: commandTip
        objectName: "commandTip"
        delay: 600
    }

    Menu {
        id: rowMenu
        objectName: "rowMenu"
        property var targets: []
        property var entries: []
        function entry(action) {
            for (let i = 0; i < entries.length; ++i) if (entries[i].action === action) return entries[i]
            return null
        }
        MenuItem {
            text: "Quit"
            onTriggered: root.model.triggerMenu("quit", rowMenu.targets)
        }
        MenuItem {
            text: "Force Quit"
            onTriggered: root.model.triggerMenu("forceQuit", rowMenu.targets)
        }
        MenuSeparator {
            visible: rowMenu.entry("divider") !== null
            height: visible ? implicitHeight : 0
        }
        MenuItem {
            readonly property var e: rowMenu.entry("reveal")
            text: "Show in File Manager"
            visible: e !== null
            enabled: e !== null && e.enabled
            height: visible ? implicitHeight : 0
            onTriggered: root.model.triggerMenu("reveal", rowMenu.targets)
        }
        MenuItem {
            readonly property var e: rowMenu.entry("copyPid")
            text: "Copy PID"
            visible: e !== null
            height: visible ? implicitHeight : 0
            onTriggered: root.model.triggerMenu("copyPid", rowMenu.targets)
        }
    }
}
