pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.Menubar

// The floating panel's monitor page: the tile grid, the external drives and the busiest processes, all
// read from the view-model; rows keep their identity across passes so their values animate in place.
ColumnLayout {
    id: root
    required property FloatingMonitorModel model
    property int columns: 2
    property bool busiestMayShow: true
    property bool compact: false
    spacing: root.compact ? 8 : 10

    GridLayout {
        columns: root.columns
        columnSpacing: 8
        rowSpacing: 8
        Layout.fillWidth: true
        LayoutRepeater {
            model: KeyedListModel { values: root.model.tiles; key: "title" }
            delegate: MicroTile {
                required property var modelData
                tile: modelData
                Layout.fillWidth: true
                Layout.minimumWidth: 10
                Layout.preferredWidth: 10
            }
        }
    }

    Rectangle {
        visible: root.model.externalDrives.length > 0
        color: SurfacePalette.edge
        implicitHeight: 1
        Layout.fillWidth: true
    }
    ColumnLayout {
        visible: root.model.externalDrives.length > 0
        spacing: 4
        Layout.fillWidth: true
        PlainLabel {
            text: "EXTERNAL DRIVES"
            font.pixelSize: 11
            font.weight: Font.DemiBold
            font.letterSpacing: 0.5
            color: SurfacePalette.muted
        }
        LayoutRepeater {
            model: KeyedListModel { values: root.model.externalDrives; key: "key" }
            delegate: DriveGlanceRow {
                required property var modelData
                drive: modelData
                Layout.fillWidth: true
            }
        }
    }

    readonly property bool showsBusiest: root.busiestMayShow && root.model.showProcesses && root.model.busiest.length > 0
    Rectangle {
        visible: root.showsBusiest
        color: SurfacePalette.edge
        implicitHeight: 1
        Layout.fillWidth: true
    }
    ColumnLayout {
        visible: root.showsBusiest
        spacing: 4
        Layout.fillWidth: true
        PlainLabel {
            text: "BUSIEST"
            font.pixelSize: 11
            font.weight: Font.DemiBold
            font.letterSpacing: 0.5
            color: SurfacePalette.muted
        }
        // A positioner places a row the list gains before the frame that first draws it; a layout would
        // leave it for one frame over the heading.
        Column {
            spacing: 4
            Layout.fillWidth: true
            Repeater {
                model: KeyedListModel { values: root.model.busiest; key: "key" }
                delegate: RowLayout {
                    id: busyRow
                    required property var modelData
                    spacing: 6
                    width: parent ? parent.width : 0
                    AppIconView { url: busyRow.modelData.bundleURL; size: 16 }
                    PlainLabel {
                        text: busyRow.modelData.name
                        font.pixelSize: Theme.calloutSize
                        color: SurfacePalette.label
                        maximumLineCount: 1
                        elide: Text.ElideMiddle
                        Layout.fillWidth: true
                    }
                    LiveValue {
                        darkGround: true
                        text: busyRow.modelData.cpuText
                        pixelSize: Theme.calloutSize
                        weight: Font.Medium
                        tint: SurfacePalette.muted
                    }
                }
            }
        }
    }
}
