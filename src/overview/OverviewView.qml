pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.Disks
import Kestrova.Hardware
import Kestrova.Overview

// The Overview section: the last quit's result, the resource grid, the chart range, the history row,
// the tab picker and the selected application list. The host hands in the services; the model reads
// the disk and power monitors itself.
Item {
    id: root
    property SystemMonitor monitor: null
    property DiskMonitor disk: null
    property PowerMonitor power: null
    property ProcessManager processManager: null
    property MetricHistoryRecorder history: null
    property MemoryCleaner cleaner: null
    // Its "chartWindow" is the history row's range.
    property UserDefaults defaults: null
    // True exactly while the installed-apps tab is shown; the host raises its monitor surface then.
    readonly property bool diskByAppShown: ov.diskTabShown
    readonly property alias overview: ov

    OverviewModel {
        id: ov
        monitor: root.monitor
        processManager: root.processManager
        history: root.history
        cleaner: root.cleaner
        defaults: root.defaults
        disk: root.disk
        power: root.power
    }

    component Segments: Row {
        id: seg
        property var titles: []
        property int current: 0
        signal picked(int index)
        spacing: 0
        Repeater {
            model: seg.titles
            Button {
                id: segButton
                required property int index
                required property string modelData
                text: modelData
                checkable: true
                checked: index === seg.current
                onClicked: seg.picked(index)
                font.family: Theme.fontFamily
                font.pixelSize: Theme.subheadlineSize
                width: seg.width > 0 ? seg.width / seg.titles.length : implicitWidth
                background: Rectangle {
                    radius: 5
                    color: segButton.checked ? Theme.alpha(Theme.primary, 0.14) : Theme.alpha(Theme.primary, 0.04)
                    border.color: Theme.alpha(Theme.primary, 0.1)
                }
                contentItem: PlainLabel {
                    text: segButton.text
                    font: segButton.font
                    horizontalAlignment: Text.AlignHCenter
                    color: segButton.checked ? Theme.primary : Theme.secondary
                }
            }
        }
    }

    // The page scrolls when the window is too short for the cards and a usable application list.
    Flickable {
        id: scroller
        objectName: "overviewScroller"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.height + 32
        interactive: contentHeight > height + 0.5
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        ColumnLayout {
            id: column
            x: 16
            y: 16
            width: scroller.width - 32
            height: Math.max(scroller.height - 32, column.implicitHeight)
            spacing: 16

            PlainLabel {
                objectName: "message"
                visible: ov.quitFlow.hasMessage
                text: ov.quitFlow.message
                wrapMode: Text.Wrap
                maximumLineCount: 2
                Layout.fillWidth: true
                font.family: Theme.fontFamily
                font.pixelSize: Theme.captionSize
                color: ov.quitFlow.messageFailed ? Theme.red : Theme.secondary
            }

            GridLayout {
                id: grid
                objectName: "resourceGrid"
                Layout.fillWidth: true
                // From the column's width, never the grid's own: the cards' minimum widths hold the grid as
                // wide as its columns, so a count taken from it would not drop when the window narrows.
                columns: Math.max(1, Math.floor((column.width + 16) / (212 + 16)))
                rowSpacing: 16
                columnSpacing: 16
                LayoutRepeater {
                    model: ov.firstCardRows
                    ResourceCard {
                        Layout.fillWidth: true
                        Layout.minimumWidth: 212
                    }
                }
                MemoryCard {
                    model: ov
                    Layout.fillWidth: true
                    Layout.minimumWidth: 212
                }
                LayoutRepeater {
                    model: ov.laterCardRows
                    ResourceCard {
                        Layout.fillWidth: true
                        Layout.minimumWidth: 212
                    }
                }
            }

            RowLayout {
                spacing: 8
                Segments {
                    objectName: "rangePicker"
                    width: 260
                    Layout.preferredWidth: 260
                    titles: ["Live", "24 h", "7 d"]
                    current: ov.windowIndex
                    onPicked: index => ov.windowIndex = index
                    Accessible.name: "Chart time range"
                }
                Item { Layout.fillWidth: true }
            }

            OverviewHistoryRow {
                model: ov
                Layout.fillWidth: true
            }

            Segments {
                objectName: "tabPicker"
                Layout.fillWidth: true
                titles: ov.tabs
                current: ov.tabIndex
                onPicked: index => ov.tabIndex = index
            }

            ColumnLayout {
                id: listColumn
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 8
                RowLayout {
                    spacing: 8
                    PlainLabel {
                        objectName: "listTitle"
                        text: ov.listTitle
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.headlineSize
                        font.weight: Font.DemiBold
                        color: Theme.primary
                        Layout.alignment: Qt.AlignBaseline
                    }
                    PlainLabel {
                        visible: ov.listHint !== ""
                        text: ov.listHint
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.captionSize
                        color: Theme.tertiary
                        Layout.alignment: Qt.AlignBaseline
                    }
                }
                TopAppsList {
                    id: appList
                    objectName: "appList"
                    // Its top and bottom on the page, against the page's part in sight.
                    readonly property real pageTop: column.y + listColumn.y + y
                    hiddenAbove: Math.max(0, scroller.contentY - pageTop)
                    hiddenBelow: Math.max(0, pageTop + height - scroller.contentY - scroller.height)
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.minimumHeight: 220
                    // The list takes the height left over and scrolls inside itself: were its rows' height
                    // its own, the page would grow and shrink with the list, and lay itself out again on
                    // a frame of its own after each pass.
                    Layout.preferredHeight: 220
                    rows: ov.rows
                    tint: Theme[ov.listTint]
                    canQuit: ov.listQuits
                    onQuitRequested: (row, force) => ov.handleQuit(row, force)
                    onRevealRequested: location => ov.revealInFileManager(location)
                }
            }

            PlainLabel {
                visible: ov.samplerError !== ""
                text: ov.samplerError
                color: Theme.ink(Theme.red)
                font.family: Theme.fontFamily
                font.pixelSize: Theme.captionSize
            }
            PlainLabel {
                visible: ov.diskError !== ""
                text: ov.diskError
                color: Theme.ink(Theme.red)
                font.family: Theme.fontFamily
                font.pixelSize: Theme.captionSize
            }
        }
    }

    ForceQuitDialog { flow: ov.quitFlow }
}
