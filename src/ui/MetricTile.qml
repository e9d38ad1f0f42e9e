pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kestrova.UI

// A card with a caption, a gauge (only with a fraction) beside the live value, a sparkline (only with
// more than one history value) and an optional detail text.
CardBackground {
    id: root
    property string title
    property string value
    property var detail: undefined
    property string symbol: ""
    property color tint: Theme.blue
    property var fraction: undefined
    property var history: undefined
    readonly property bool hasFraction: fraction !== undefined && fraction !== null
    readonly property bool hasDetail: detail !== undefined && detail !== null

    ColumnLayout {
        width: parent ? parent.width : implicitWidth
        spacing: root.metrics.tileRowSpacing

        CardLabel {
            text: root.title
            symbol: root.symbol
            density: root.density
            Layout.fillWidth: true
        }
        RowLayout {
            spacing: root.metrics.tileValueRowSpacing
            Layout.fillWidth: true
            TacticalGauge {
                objectName: "tileGauge"
                visible: root.hasFraction
                fraction: root.hasFraction ? root.fraction : 0
                tint: root.tint
                redline: 0.85
                diameter: root.metrics.tileGaugeDiameter
                ring: root.metrics.tileGaugeRing
                SymbolImage {
                    anchors.centerIn: parent
                    symbol: root.symbol
                    size: root.metrics.tileGlyphSize
                    color: root.tint
                }
            }
            LiveValue {
                objectName: "tileValue"
                text: root.value
                pixelSize: root.metrics.tileValueIsTitle2 ? Theme.title2Size : Theme.titleSize
                tint: root.tint
                minimumScale: 0.6
                // However long the value, the tile asks for no more room than about ten digits, so a
                // grid of tiles never grows wider than the page and pushes its neighbours off it.
                Layout.preferredWidth: Math.min(implicitWidth, pixelSize * 6)
                Layout.minimumWidth: 0
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
            }
        }
        Sparkline {
            objectName: "tileSparkline"
            visible: KitGeometry.showsSparkline(root.history)
            values: visible ? root.history : []
            tint: root.tint
            filled: true
            Layout.fillWidth: true
            Layout.preferredHeight: root.metrics.tileSparklineHeight
        }
        PlainLabel {
            objectName: "tileDetail"
            visible: root.hasDetail
            text: root.hasDetail ? root.detail : ""
            font.family: Theme.fontFamily
            font.pixelSize: Theme.captionSize
            color: Theme.secondary
            maximumLineCount: 2
            wrapMode: Text.WordWrap
            elide: Text.ElideRight
            Layout.fillWidth: true
            Layout.minimumWidth: 80
        }
    }
}
