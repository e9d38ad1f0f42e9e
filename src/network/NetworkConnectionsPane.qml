pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.Network

// The sockets of the last sample, narrowed by the stored filter and the section's search text.
ColumnLayout {
    id: root
    property alias network: connections.network
    property alias search: connections.search
    signal searchEdited(string text)
    readonly property NetworkConnectionsModel model: connections
    spacing: 0

    NetworkConnectionsModel { id: connections; shown: root.visible }

    RowLayout {
        spacing: 8
        Layout.fillWidth: true
        Layout.topMargin: metrics.toolbarInsetV
        Layout.bottomMargin: metrics.toolbarInsetV
        Layout.leftMargin: metrics.toolbarInsetH
        Layout.rightMargin: metrics.toolbarInsetH
        RowLayout {
            spacing: 0
            LayoutRepeater {
                model: connections.filterLabels
                delegate: Button {
                    required property string modelData
                    required property int index
                    objectName: "filter_" + index
                    text: modelData
                    checkable: true
                    checked: connections.filterIndex === index
                    onClicked: connections.filterIndex = index
                    font.pixelSize: Theme.captionSize
                }
            }
        }
        TextField {
            objectName: "connectionsSearch"
            placeholderText: "Filter by process, address or port"
            placeholderTextColor: Theme.tertiary
            text: connections.search
            onTextEdited: root.searchEdited(text)
            Layout.fillWidth: true
        }
        PlainLabel {
            objectName: "connectionsCount"
            text: connections.count + " shown"
            font.pixelSize: Theme.captionSize
            color: Theme.secondary
        }
    }
    Rectangle { implicitHeight: 1; color: Theme.quaternary; Layout.fillWidth: true }

    NetworkMetrics { id: metrics; density: root.DensityScope.density }

    KeyedListModel {
        id: rowsModel
        key: "key"
        values: connections.rows
    }

    ListView {
        id: list
        objectName: "connectionsList"
        visible: connections.count > 0
        clip: true
        spacing: metrics.listSpacing
        topMargin: metrics.listInsetV
        bottomMargin: metrics.listInsetV
        model: rowsModel
        reuseItems: true
        Layout.fillWidth: true
        Layout.fillHeight: true
        ScrollBar.vertical: ScrollBar {}
        delegate: HoverLift {
            id: row
            required property var modelData
            width: ListView.view.width
            implicitHeight: line.implicitHeight + 2 * metrics.connectionRowInsetV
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
                width: parent.width - 2 * metrics.toolbarInsetH
                y: metrics.connectionRowInsetV
                spacing: metrics.rowSpacing
                SymbolImage {
                    symbol: row.modelData.symbol
                    size: Theme.captionSize
                    color: Theme.tint(row.modelData.stateTint)
                    Layout.preferredWidth: 14
                }
                ColumnLayout {
                    spacing: 1
                    Layout.minimumWidth: 180
                    Layout.fillWidth: true
                    RowLayout {
                        spacing: 5
                        PlainLabel {
                            objectName: "connectionName"
                            text: row.modelData.name
                            font.pixelSize: Theme.captionSize
                            font.weight: Font.Medium
                            color: Theme.primary
                            maximumLineCount: 1
                        }
                        PlainLabel { text: row.modelData.pidText; font.pixelSize: Theme.caption2Size; color: Theme.tertiary }
                    }
                    PlainLabel {
                        text: row.modelData.endpoints
                        font.family: "monospace"
                        font.pixelSize: Theme.caption2Size
                        color: Theme.secondary
                        elide: Text.ElideMiddle
                        Layout.fillWidth: true
                    }
                }
                StatusChip { text: row.modelData.protocol; tint: Theme.secondary }
                StatusChip { visible: row.modelData.stateText !== ""; text: row.modelData.stateText; tint: Theme.tint(row.modelData.stateTint) }
                StatusChip { visible: row.modelData.interfaceName !== ""; text: row.modelData.interfaceName; tint: Theme.secondary }
                ColumnLayout {
                    spacing: 1
                    Layout.preferredWidth: 58
                    LiveValue { text: row.modelData.roundTrip; pixelSize: Theme.caption2Size; weight: Font.Medium; tint: Theme.tint(row.modelData.roundTripTint); Layout.alignment: Qt.AlignRight }
                    PlainLabel { visible: row.modelData.congestion !== ""; text: row.modelData.congestion; font.pixelSize: 9; color: Theme.tertiary; Layout.alignment: Qt.AlignRight }
                }
                ColumnLayout {
                    spacing: 1
                    Layout.preferredWidth: 88
                    LiveValue { text: row.modelData.rateIn; pixelSize: Theme.caption2Size; weight: Font.Medium; tint: Theme.blue; Layout.alignment: Qt.AlignRight }
                    LiveValue { text: row.modelData.rateOut; pixelSize: Theme.caption2Size; weight: Font.Medium; tint: Theme.green; Layout.alignment: Qt.AlignRight }
                }
                ColumnLayout {
                    spacing: 1
                    Layout.preferredWidth: 108
                    PlainLabel { text: row.modelData.totals; font.pixelSize: 9; color: Theme.tertiary; Layout.alignment: Qt.AlignRight }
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
        objectName: "connectionsEmpty"
        visible: connections.count === 0
        headline: connections.emptyHeadline
        message: connections.emptyMessage
        symbol: "arrow.left.arrow.right"
        tint: Theme.teal
        Layout.fillWidth: true
        Layout.fillHeight: true
    }
}
