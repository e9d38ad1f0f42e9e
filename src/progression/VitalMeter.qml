pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kestrova.UI

// A gauge tile of the vitals grid; the value's colour comes from the model (yellow and red under load
// when it ramps), and the gauge ramps at the same points through its redline.
ArcadePanel {
    id: root
    property string label
    property string value
    property real fraction: 0
    property color vitalTint: Theme.blue
    property color valueTint: vitalTint
    property string symbol
    property bool rampsWithLoad: true

    tint: vitalTint
    padding: 10
    density: DensityScope.density
    Accessible.role: Accessible.StaticText
    Accessible.name: label
    Accessible.description: value

    RowLayout {
        width: parent.width
        spacing: 10
        TacticalGauge {
            fraction: root.fraction
            tint: root.vitalTint
            redline: root.rampsWithLoad ? 0.85 : undefined
            diameter: 64
            ring: 5.5
            SymbolImage { anchors.centerIn: parent; symbol: root.symbol; size: 15; color: root.vitalTint }
        }
        ColumnLayout {
            spacing: 3
            Layout.fillWidth: true
            ArcadeLabel { text: root.label; size: 9 }
            // The figure rolls to each new value; a long one shrinks to 11 px rather than being cut.
            LiveValue {
                objectName: "vitalValue"
                Layout.fillWidth: true
                text: root.value
                pixelSize: 19
                minimumScale: 11 / 19
                weight: Font.Black
                tint: root.valueTint
            }
        }
    }
}
