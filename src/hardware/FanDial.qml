pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kestrova.UI

// One fan in a teal panel: the dial of its speed between its limits (when it has both), its number,
// its speed and its range.
ArcadePanel {
    id: root
    required property var fan

    tint: Theme.teal
    padding: 10
    prominent: false
    density: DensityScope.density

    RowLayout {
        spacing: 11
        width: parent ? parent.width : implicitWidth
        TacticalGauge {
            objectName: "fanGauge"
            visible: root.fan.showsGauge
            fraction: root.fan.gaugeFraction
            tint: Theme.teal
            redline: 0.85
            diameter: 56
            ring: 4.5
            SymbolImage { anchors.centerIn: parent; symbol: "fan.fill"; size: 13; color: Theme.teal }
        }
        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true
            ArcadeLabel { objectName: "fanTitle"; text: root.fan.title; size: 9 }
            PlainLabel {
                objectName: "fanNoReading"
                visible: !root.fan.hasReading
                text: root.fan.speedText
                font.family: Theme.fontFamily
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Theme.secondary
            }
            LiveValue {
                objectName: "fanSpeed"
                visible: root.fan.hasReading
                Layout.fillWidth: true
                text: root.fan.speedText
                pixelSize: 16
                weight: Font.ExtraBold
                tint: Theme.teal
                minimumScale: 0.6
            }
            PlainLabel {
                objectName: "fanRange"
                visible: root.fan.showsRange
                text: root.fan.rangeText
                font.family: Theme.fontFamily
                font.pixelSize: 9
                font.weight: Font.Medium
                color: Theme.secondary
            }
        }
    }
}
