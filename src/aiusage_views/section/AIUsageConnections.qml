pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.AIUsage

// The live connections card's body: the switch for unrecognised endpoints, the watcher's error, and one
// row per process and host in the watcher's order (or the empty state).
ColumnLayout {
    id: root
    required property AIUsageViewModel model
    spacing: 8

    RowLayout {
        spacing: 8
        Layout.fillWidth: true
        CheckBox {
            id: showAll
            objectName: "showAllSwitch"
            text: "Show all endpoints, not just known APIs"
            font.family: Theme.fontFamily
            font.pixelSize: Theme.calloutSize
            checked: root.model.showUnrecognised
            // Only the flag: the list follows from the watcher's next refresh.
            onToggled: root.model.showUnrecognised = showAll.checked
        }
        Item { Layout.fillWidth: true }
        BusyIndicator {
            objectName: "flowSpinner"
            visible: root.model.flowRefreshing
            running: visible
            implicitWidth: 16
            implicitHeight: 16
        }
    }
    PlainLabel {
        objectName: "flowError"
        visible: root.model.flowError !== ""
        text: root.model.flowError
        wrapMode: Text.Wrap
        font.family: Theme.fontFamily
        font.pixelSize: Theme.captionSize
        color: Theme.ink(Theme.red)
        Layout.fillWidth: true
    }
    ArcadeEmptyState {
        objectName: "connectionsEmpty"
        visible: root.model.connections.length === 0
        headline: "No live links"
        message: "Nothing is talking to a recognised API host right now."
        symbol: "antenna.radiowaves.left.and.right.slash"
        tint: Theme.indigo
        Layout.fillWidth: true
    }
    LayoutRepeater {
        model: KeyedListModel { values: root.model.connections; key: "id" }
        delegate: RowLayout {
            id: row
            required property var modelData
            objectName: "connectionRow"
            spacing: 10
            Layout.fillWidth: true
            Layout.topMargin: 1
            Layout.bottomMargin: 1
            SymbolImage {
                symbol: row.modelData.symbol
                size: Theme.bodySize
                color: row.modelData.symbolTint === "purple" ? Theme.purple : Theme.secondary
                Layout.preferredWidth: 18
            }
            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true
                RowLayout {
                    spacing: 6
                    PlainLabel {
                        objectName: "processName"
                        text: row.modelData.processName
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.bodySize
                        font.weight: Font.Medium
                        color: Theme.primary
                    }
                    Rectangle {
                        id: chipBox
                        visible: row.modelData.provider !== ""
                        readonly property color chipTint: row.modelData.providerAI ? Theme.purple : Theme.gray
                        radius: 4
                        color: Qt.alpha(chipTint, 0.15)
                        implicitWidth: chip.implicitWidth + 10
                        implicitHeight: chip.implicitHeight + 2
                        Text {
                            id: chip
                            anchors.centerIn: parent
                            text: row.modelData.provider
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.caption2Size
                            font.weight: Font.Medium
                            color: Theme.ink(chipBox.chipTint)
                        }
                    }
                }
                PlainLabel {
                    objectName: "connectionDetail"
                    text: row.modelData.detail
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.captionSize
                    color: Theme.secondary
                    Layout.fillWidth: true
                }
            }
            ColumnLayout {
                id: rates
                spacing: 1
                HoverHandler { id: rateHover }
                PlainToolTip {
                    visible: rateHover.hovered
                    text: root.model.rateTooltip
                }
                Text {
                    text: row.modelData.rateIn
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.captionSize
                    color: Theme.secondary
                    Layout.alignment: Qt.AlignRight
                }
                Text {
                    text: row.modelData.rateOut
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.captionSize
                    color: Theme.secondary
                    Layout.alignment: Qt.AlignRight
                }
            }
        }
    }
}
