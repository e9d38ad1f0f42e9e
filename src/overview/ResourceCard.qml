pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.Overview

// One tile of the resource grid: a gauge with the resource's symbol, its name, value and status.
// A delegate over the model's card rows: each field is its own role, so a pass that moves the value
// leaves the title, symbol and status bindings alone. Everything shown is derived in ResourceCardModel.
CardBackground {
    id: root
    required property string title
    required property string tint
    required property string symbol
    required property real fraction
    required property string valueText
    required property string valueColor
    required property string status
    required property bool hasStatus
    required property var redline
    required property var peak
    required property string accessibilityValue
    readonly property color tintColor: Theme[tint]

    implicitHeight: 118
    Accessible.role: Accessible.StaticText
    Accessible.name: title
    Accessible.description: accessibilityValue

    RowLayout {
        anchors.fill: parent
        spacing: 11
        TacticalGauge {
            fraction: root.fraction
            tint: root.tintColor
            redline: root.redline
            peak: root.peak
            diameter: 72
            ring: 6
            Layout.alignment: Qt.AlignVCenter
            SymbolImage {
                anchors.centerIn: parent
                symbol: root.symbol
                size: 18
                color: root.tintColor
            }
        }
        ColumnLayout {
            Layout.preferredHeight: 72
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 5
            CardLabel {
                text: root.title
                Layout.preferredHeight: 18
            }
            LiveValue {
                objectName: "value"
                text: root.valueText
                pixelSize: Theme.title2Size
                tint: Theme[root.valueColor]
                weight: Font.DemiBold
                minimumScale: 0.55
                Layout.fillWidth: true
            }
            StatusChip {
                visible: root.hasStatus
                text: root.status
                tint: root.tintColor
            }
            Item { Layout.fillHeight: true }
        }
    }
}
