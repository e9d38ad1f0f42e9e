pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.Tracer

// Every traced application in two groups, "Flowing Now" and "Idle · Holding Resources", each row with
// four meters and a chevron that unfolds one line per process. A row tap toggles the selection that
// the flow canvas shares; the unfolded rows are the list's own and are never pruned.
ListView {
    id: list
    required property KeyedListModel rows
    property string selectedID: ""
    property var expanded: []
    property TracerSectionModel sectionModel: null // for its toggles
    signal selectionRequested(string id)

    // The model lists process lines for the unfolded rows only.
    Binding {
        target: list.sectionModel
        property: "unfolded"
        value: list.expanded
        when: list.sectionModel !== null
    }

    clip: true
    // Only the rows on show exist: a row built ahead of the scroll would stay in the scene, and the
    // software renderer walks and region-tests it on every frame the canvas's dots move.
    cacheBuffer: 0
    reuseItems: true
    spacing: 2
    boundsBehavior: Flickable.StopAtBounds
    bottomMargin: 8
    model: list.rows
    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

    // The header of the group whose rows are at the top, pinned there while the group scrolls under it.
    // Read again when the rows change as well as when they scroll: a pass that moves rows above the viewport
    // puts another row at the top without any scroll.
    readonly property int topIndex: (list.rowsRevision, list.indexAt(1, list.contentY + 1))
    // Bumped whenever the rows change, so the pinned header reads its group's new count.
    property int rowsRevision: 0
    Connections {
        target: list.rows
        function onDataChanged() { list.rowsRevision++ }
        function onRowsInserted() { list.rowsRevision++ }
        function onRowsRemoved() { list.rowsRevision++ }
        function onRowsMoved() { list.rowsRevision++ }
    }
    GroupHeader {
        id: pinned
        objectName: "pinnedHeader"
        parent: list
        z: 2
        width: list.width
        visible: list.contentY > list.originY && list.topIndex >= 0 && list.topIndex < list.rows.count
        header: pinned.visible && list.rowsRevision >= 0 ? list.rows.get(list.rows.get(list.topIndex).group) : ({})
    }

    // The window's background behind it, so rows scrolling under a pinned header do not show through.
    component GroupHeader: Rectangle {
        id: groupHeader
        property var header: ({})
        color: Theme.window
        implicitHeight: headerLayout.implicitHeight + 10
        RowLayout {
            id: headerLayout
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            spacing: 6
            SymbolImage { symbol: groupHeader.header.symbol ?? ""; size: Theme.captionSize; color: Theme.secondary }
            PlainLabel {
                text: groupHeader.header.title ?? ""
                font.pixelSize: Theme.captionSize
                font.weight: Font.DemiBold
                color: Theme.secondary
            }
            PlainLabel {
                objectName: "headerCount"
                text: String(groupHeader.header.count ?? "")
                font.pixelSize: Theme.caption2Size
                font.family: Theme.fontFamily
                color: Theme.tertiary
            }
            Item { Layout.fillWidth: true }
        }
    }

    function tint(resource: string): color {
        switch (resource) {
        case "cpu": return Theme.blue
        case "memory": return Theme.purple
        case "disk": return Theme.orange
        default: return Theme.green
        }
    }

    delegate: Item {
        id: entry
        required property var modelData
        readonly property bool isHeader: entry.modelData.kind === "header"
        width: ListView.view.width
        implicitHeight: entry.isHeader ? headerRow.implicitHeight : appColumn.implicitHeight
        height: implicitHeight

        GroupHeader {
            id: headerRow
            objectName: "sectionHeader"
            visible: entry.isHeader
            width: entry.width
            header: entry.modelData
        }

        ColumnLayout {
            id: appColumn
            readonly property bool unfolded: !entry.isHeader && list.expanded.indexOf(entry.modelData.id) >= 0
            readonly property bool selected: !entry.isHeader && list.selectedID === entry.modelData.id
            objectName: "appEntry"
            visible: !entry.isHeader
            width: entry.width
            spacing: 0
            // An idle app steps back by its name's ink and a faded icon: its figures stay readable.
            readonly property bool idle: !(entry.modelData.flowing ?? false)
            Rectangle {
                objectName: "appRow"
                Layout.fillWidth: true
                Layout.leftMargin: 12
                Layout.rightMargin: 12
                implicitHeight: rowLayout.implicitHeight + 10
                radius: 6
                color: appColumn.selected ? Theme.alpha(Theme.accent, 0.12) : "transparent"

                // Beneath the row's contents, so the chevron keeps its own presses.
                MouseArea {
                    objectName: "rowTap"
                    anchors.fill: parent
                    onClicked: list.selectionRequested(list.sectionModel ? list.sectionModel.toggledSelection(list.selectedID, entry.modelData.id) : entry.modelData.id)
                }

                RowLayout {
                    id: rowLayout
                    anchors.fill: parent
                    anchors.leftMargin: 6
                    anchors.rightMargin: 6
                    spacing: 8
                    ToolButton {
                        objectName: "chevron"
                        flat: true
                        implicitWidth: 18
                        implicitHeight: 18
                        padding: 0
                        onClicked: if (list.sectionModel) list.expanded = list.sectionModel.toggledExpansion(list.expanded, entry.modelData.id)
                        contentItem: SymbolImage {
                            symbol: "chevron.right"
                            size: Theme.caption2Size
                            color: Theme.secondary
                            rotation: appColumn.unfolded ? 90 : 0
                        }
                        background: Item {}
                    }
                    AppIconView { url: entry.modelData.bundleURL ?? ""; size: 20; opacity: appColumn.idle ? 0.55 : 1 }
                    ColumnLayout {
                        spacing: 0
                        Layout.fillWidth: true
                        Layout.minimumWidth: 60
                        PlainLabel {
                            objectName: "appName"
                            Layout.fillWidth: true
                            text: entry.modelData.name ?? ""
                            font.pixelSize: Theme.calloutSize
                            color: appColumn.idle ? Theme.secondary : Theme.primary
                            elide: Text.ElideMiddle
                            maximumLineCount: 1
                        }
                        PlainLabel {
                            text: entry.modelData.processCountText ?? ""
                            font.pixelSize: Theme.caption2Size
                            color: Theme.tertiary
                        }
                    }
                    Item { Layout.minimumWidth: 12 }
                    RowLayout {
                        spacing: 14
                        LayoutRepeater {
                            model: KeyedListModel { values: entry.modelData.meters ?? []; key: "label" }
                            delegate: MiniMeter {
                                id: meterDelegate
                                required property var modelData
                                label: meterDelegate.modelData.label
                                value: meterDelegate.modelData.value
                                fill: meterDelegate.modelData.fill
                                animated: meterDelegate.modelData.animated
                                tint: list.tint(meterDelegate.modelData.resource)
                            }
                        }
                    }
                }
            }

            LayoutRepeater {
                model: KeyedListModel { values: appColumn.unfolded ? entry.modelData.processes : []; key: "pid" }
                delegate: RowLayout {
                    id: processLine
                    required property var modelData
                    objectName: "processLine"
                    Layout.fillWidth: true
                    Layout.leftMargin: 12 + 34
                    Layout.rightMargin: 12 + 8
                    Layout.topMargin: 2
                    Layout.bottomMargin: 2
                    spacing: 8
                    PlainLabel {
                        Layout.preferredWidth: 52
                        horizontalAlignment: Text.AlignRight
                        text: processLine.modelData.pid
                        font.pixelSize: Theme.caption2Size
                        font.family: Theme.fontFamily
                        color: Theme.tertiary
                    }
                    Rectangle {
                        implicitWidth: 5
                        implicitHeight: 5
                        radius: 2.5
                        color: processLine.modelData.active ? Theme.green : Theme.alpha(Theme.gray, 0.5)
                    }
                    PlainLabel {
                        Layout.fillWidth: true
                        text: processLine.modelData.name
                        font.pixelSize: Theme.captionSize
                        color: processLine.modelData.active ? Theme.primary : Theme.secondary
                        elide: Text.ElideMiddle
                        maximumLineCount: 1
                    }
                    LayoutRepeater {
                        // Four figures that change every pass: updated in place, by position, not rebuilt in the row.
                        model: KeyedListModel {
                            values: [processLine.modelData.cpu, processLine.modelData.memory,
                                     processLine.modelData.disk, processLine.modelData.net]
                        }
                        delegate: PlainLabel {
                            id: figure
                            required property string modelData
                            text: figure.modelData
                            font.pixelSize: Theme.caption2Size
                            font.family: Theme.fontFamily
                            color: Theme.secondary
                        }
                    }
                }
            }
        }
    }
}
