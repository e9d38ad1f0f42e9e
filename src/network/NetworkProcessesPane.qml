pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.Network

// The processes of the last sample with their rates, totals and link quality.
ColumnLayout {
    id: root
    property alias network: processes.network
    property alias search: processes.search
    signal searchEdited(string text)
    readonly property NetworkProcessesModel model: processes
    spacing: 0

    NetworkProcessesModel { id: processes }

    RowLayout {
        spacing: 8
        Layout.fillWidth: true
        Layout.topMargin: metrics.toolbarInsetV
        Layout.bottomMargin: metrics.toolbarInsetV
        Layout.leftMargin: metrics.toolbarInsetH
        Layout.rightMargin: metrics.toolbarInsetH
        TextField {
            objectName: "processesSearch"
            placeholderText: "Filter by process or pid"
            placeholderTextColor: Theme.tertiary
            text: processes.search
            onTextEdited: root.searchEdited(text)
            Layout.fillWidth: true
        }
        CheckBox {
            objectName: "activeOnly"
            text: "Active only"
            checked: processes.hideIdle
            onToggled: processes.hideIdle = checked
        }
        PlainLabel {
            objectName: "processesCount"
            text: processes.countText
            font.pixelSize: Theme.captionSize
            color: Theme.secondary
        }
    }
    Rectangle { implicitHeight: 1; color: Theme.quaternary; Layout.fillWidth: true }

    NetworkMetrics { id: metrics; density: root.DensityScope.density }

    KeyedListModel {
        id: rowsModel
        key: "key"
        values: processes.rows
    }

    ListView {
        objectName: "processesList"
        visible: processes.count > 0
        clip: true
        spacing: metrics.listSpacing
        topMargin: metrics.listInsetV
        bottomMargin: metrics.listInsetV
        model: rowsModel
        Layout.fillWidth: true
        Layout.fillHeight: true
        ScrollBar.vertical: ScrollBar {}
        delegate: HoverLift {
            id: row
            required property var modelData
            width: ListView.view.width
            implicitHeight: line.implicitHeight + 2 * metrics.rowInsetV
            radius: 8
            tint: Theme.accent
            PlainToolTip {
                visible: row.hovering
                text: row.modelData.tooltip
                delay: 500
            }
            RowLayout {
                id: line
                x: metrics.toolbarInsetH
                y: metrics.rowInsetV
                width: parent.width - 2 * metrics.toolbarInsetH
                spacing: metrics.rowSpacing
                AppIconView { url: row.modelData.icon; size: metrics.iconSize }
                ColumnLayout {
                    spacing: 2
                    Layout.minimumWidth: 190
                    Layout.fillWidth: true
                    RowLayout {
                        spacing: 5
                        PlainLabel {
                            objectName: "processName"
                            text: row.modelData.name
                            font.pixelSize: Theme.captionSize
                            font.weight: Font.Medium
                            color: Theme.primary
                            maximumLineCount: 1
                        }
                        PlainLabel { visible: row.modelData.pidText !== ""; text: row.modelData.pidText; font.pixelSize: Theme.caption2Size; color: Theme.tertiary }
                        StatusChip { visible: row.modelData.socketChip !== ""; text: row.modelData.socketChip; tint: Theme.purple }
                        PlainLabel { visible: row.modelData.interfaces !== ""; text: row.modelData.interfaces; font.pixelSize: 9; color: Theme.tertiary }
                    }
                    MeterBar {
                        fraction: row.modelData.fraction
                        tint: Theme.networkTint
                        Layout.fillWidth: true
                        Layout.preferredHeight: 3
                    }
                }
                ColumnLayout {
                    spacing: 1
                    Layout.preferredWidth: 92
                    LiveValue { text: row.modelData.rateIn; pixelSize: Theme.caption2Size; weight: Font.Medium; tint: Theme.blue; Layout.alignment: Qt.AlignRight }
                    LiveValue { text: row.modelData.rateOut; pixelSize: Theme.caption2Size; weight: Font.Medium; tint: Theme.green; Layout.alignment: Qt.AlignRight }
                }
                ColumnLayout {
                    spacing: 1
                    Layout.preferredWidth: 82
                    PlainLabel { text: row.modelData.totalIn; font.pixelSize: 9; color: Theme.tertiary; Layout.alignment: Qt.AlignRight }
                    PlainLabel { text: row.modelData.totalOut; font.pixelSize: 9; color: Theme.tertiary; Layout.alignment: Qt.AlignRight }
                }
                ColumnLayout {
                    spacing: 1
                    Layout.preferredWidth: 74
                    LiveValue { text: row.modelData.roundTrip; pixelSize: Theme.caption2Size; weight: Font.Medium; tint: Theme.secondary; Layout.alignment: Qt.AlignRight }
                    PlainLabel {
                        visible: row.modelData.retransmit !== ""
                        text: row.modelData.retransmit
                        font.pixelSize: 9
                        font.weight: Font.Medium
                        color: Theme.ink(Theme.tint(row.modelData.retransmitTint))
                        Layout.alignment: Qt.AlignRight
                    }
                }
            }
        }
    }

    ArcadeEmptyState {
        objectName: "processesEmpty"
        visible: processes.count === 0
        headline: processes.emptyHeadline
        message: processes.emptyMessage
        symbol: processes.emptySymbol
        tint: Theme.networkTint
        Layout.fillWidth: true
        Layout.fillHeight: true
    }
}
