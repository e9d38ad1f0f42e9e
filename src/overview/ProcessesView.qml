import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.Overview

// The CPU and Memory sections: every process of the sampler's latest pass, searchable, sortable by any
// column, with multiple selection, quit and force quit, above the resource's live activity panel.
Item {
    id: root
    // "cpu" or "memory"; fixed for the view's life.
    property string resource: "cpu"
    property SystemMonitor monitor: null
    property ProcessManager processManager: null
    property MemoryCleaner cleaner: null
    readonly property bool isMemory: resource === "memory"
    readonly property alias table: model
    // The table keeps a header and six rows; the activity panel gives way below that.
    readonly property real tableMinimum: 25 + 6 * 24

    implicitWidth: 900
    implicitHeight: 720

    ProcessTableModel {
        id: model
        objectName: "processModel"
        resourceName: root.resource
        monitor: root.monitor
        processManager: root.processManager
    }
    MemoryCleanerOutcome {
        id: cleanerOutcome
        cleaner: root.isMemory ? root.cleaner : null
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Header
        RowLayout {
            id: headerRow
            spacing: 12
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 16
            ColumnLayout {
                spacing: 2
                Layout.alignment: Qt.AlignTop
                PlainLabel {
                    objectName: "sectionTitle"
                    text: model.title
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.headlineSize
                    font.weight: Font.DemiBold
                    color: Theme.primary
                }
                PlainLabel {
                    text: model.hint
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.captionSize
                    color: Theme.secondary
                }
                RowLayout {
                    objectName: "swapLine"
                    visible: model.showsSwapLine
                    spacing: 14
                    Layout.topMargin: 2
                    Row {
                        spacing: 4
                        SymbolImage { symbol: "arrow.down.doc"; size: Theme.captionSize; color: Theme.secondary; anchors.verticalCenter: parent.verticalCenter }
                        PlainLabel { text: model.swapLineText; font.family: Theme.fontFamily; font.pixelSize: Theme.captionSize; color: Theme.secondary }
                    }
                    Row {
                        visible: model.showsSwapOut
                        spacing: 4
                        SymbolImage { symbol: "arrow.up.circle"; size: Theme.captionSize; color: Theme.orange; anchors.verticalCenter: parent.verticalCenter }
                        PlainLabel { text: model.swapOutText; font.family: Theme.fontFamily; font.pixelSize: Theme.captionSize; color: Theme.secondary }
                    }
                }
            }
            Item { Layout.fillWidth: true; Layout.minimumWidth: 12 }
            Button {
                objectName: "graphicsToggle"
                flat: true
                Layout.alignment: Qt.AlignTop
                onClicked: model.toggleGraphics()
                ToolTip.visible: hovered
                ToolTip.text: model.graphicsToggleHelp
                ToolTip.delay: 500
                contentItem: IconText { text: model.graphicsToggleText; symbol: model.graphicsToggleSymbol; color: Theme.secondary }
                background: Item {}
            }
        }

        // Activity panel: slides in from the top and fades, and the table gives up or takes back its room.
        Item {
            id: panelHolder
            objectName: "activityPanel"
            // The loaded panel's own height: the Loader's would loop through the height this sets. The QML
            // tools know the item only as an object.
            readonly property real fullHeight: panelLoader.item ? panelLoader.item.implicitHeight + 10 : 0 // qmllint disable
            // Shown only where the table keeps its rows beside it: a short window is the table's.
            readonly property bool fits: root.height - headerRow.implicitHeight - 16 - toolbar.implicitHeight - 32
                                         - fullHeight >= root.tableMinimum
            readonly property bool shown: model.showGraphics && panelHolder.fits
            clip: true
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.preferredHeight: panelHolder.shown ? fullHeight : 0
            Behavior on Layout.preferredHeight { enabled: !Motion.still; EaseAnimation {} }
            opacity: panelHolder.shown ? 1 : 0
            Behavior on opacity { enabled: !Motion.still; EaseAnimation {} }
            Loader {
                id: panelLoader
                // Kept while the panel slides out.
                // Loaded whenever the graphs are on, fitting or not: its height decides whether they fit.
                active: model.showGraphics || panelHolder.height > 0
                width: parent.width
                y: panelHolder.height - panelHolder.fullHeight + 10
                sourceComponent: root.isMemory ? memoryPanel : cpuPanel
            }
        }
        // qmllint disable unqualified
        // Qt 6.4 refuses a bound component in a Loader, so these reach the ids around it through the file's context.
        Component { id: cpuPanel; CPUActivityPanel { monitor: root.monitor } }
        Component { id: memoryPanel; MemoryActivityPanel { monitor: root.monitor } }
        // qmllint enable unqualified

        // Toolbar
        RowLayout {
            id: toolbar
            spacing: 12
            Layout.fillWidth: true
            Layout.margins: 16
            Button {
                objectName: "quitButton"
                text: "Quit"
                enabled: model.selectionCount > 0
                onClicked: model.quitSelection()
            }
            Button {
                objectName: "forceQuitButton"
                text: "Force Quit"
                enabled: model.selectionCount > 0
                onClicked: model.requestForceQuitSelection()
            }
            Button {
                objectName: "refreshButton"
                onClicked: model.refreshNow()
                ToolTip.visible: hovered
                ToolTip.text: "Sample running processes again right now"
                ToolTip.delay: 500
                contentItem: IconText { text: "Refresh"; symbol: "arrow.clockwise"; pixelSize: Theme.bodySize }
            }
            Loader {
                active: root.isMemory
                visible: active
                // Qt 6.4 refuses a bound component in a Loader, so this one reaches the ids around it through the file's context.
                sourceComponent: MemoryCleanButton { cleaner: root.cleaner; showsStatus: true } // qmllint disable unqualified
            }
            BusySpinner {
                objectName: "loadingIndicator"
                visible: root.monitor ? root.monitor.isLoading : false
            }
            Item { Layout.fillWidth: true }
            TextField {
                objectName: "searchField"
                placeholderText: "Search"
                placeholderTextColor: Theme.tertiary
                text: model.searchText
                onTextEdited: model.searchText = text
                // 180 wide where there is room; on a narrow window the field gives way first, so the
                // buttons and the Memory section's extra one still fit.
                Layout.fillWidth: true
                Layout.maximumWidth: 180
                Layout.minimumWidth: 80
            }
            PlainLabel {
                objectName: "quitMessage"
                visible: model.quitFlow.hasMessage
                text: model.quitFlow.message
                color: model.quitFlow.messageFailed ? Theme.red : Theme.secondary
                font.family: Theme.fontFamily
                font.pixelSize: Theme.captionSize
                horizontalAlignment: Text.AlignRight
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
                Layout.maximumWidth: 260
            }
        }

        ProcessTable {
            model: model
            resource: root.resource
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: root.tableMinimum
        }
    }

    ForceQuitDialog { flow: model.quitFlow }

    ReportsActionResult {
        anchors.fill: parent
        reported: cleanerOutcome.outcome
    }
}
