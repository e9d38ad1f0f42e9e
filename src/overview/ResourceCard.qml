pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.Overview

// One tile of the resource grid: a gauge with the resource's symbol, its name, value and status.
// `card` is a ResourceCardModel; everything shown is derived there.
CardBackground {
    id: root
    property var card
    readonly property color tint: card ? Theme[card.tint] : Theme.blue

    implicitHeight: 118
    Accessible.role: Accessible.StaticText
    Accessible.name: card ? card.title : ""
    Accessible.description: card ? card.accessibilityValue : ""

    RowLayout {
        anchors.fill: parent
        spacing: 11
        TacticalGauge {
            fraction: root.card ? root.card.fraction : 0
            tint: root.tint
            redline: root.card ? root.card.redline : undefined
            peak: root.card ? root.card.peak : undefined
            diameter: 72
            ring: 6
            Layout.alignment: Qt.AlignVCenter
            SymbolImage {
                anchors.centerIn: parent
                symbol: root.card ? root.card.symbol : ""
                size: 18
                color: root.tint
            }
        }
        ColumnLayout {
            Layout.preferredHeight: 72
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 5
            CardLabel {
                text: root.card ? root.card.title : ""
                Layout.preferredHeight: 18
            }
            LiveValue {
                objectName: "value"
                text: root.card ? root.card.valueText : ""
                pixelSize: Theme.title2Size
                tint: root.card ? Theme[root.card.valueColor] : Theme.primary
                weight: Font.DemiBold
                minimumScale: 0.55
                Layout.fillWidth: true
            }
            StatusChip {
                visible: root.card ? root.card.hasStatus : false
                text: root.card ? root.card.status : ""
                tint: root.tint
            }
            Item { Layout.fillHeight: true }
        }
    }
}
