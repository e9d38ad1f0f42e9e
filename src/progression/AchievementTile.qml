pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kestrova.UI

// One achievement of the catalogue: locked with its progress meter, or unlocked with its date. The tile
// draws what its row gives (symbol, tint and texts are decided by the model).
ArcadePanel {
    id: root
    property string title
    property string detail
    property string symbol
    property color tileTint: Theme.secondary
    property string xpText
    property bool unlocked: false
    property string unlockedText
    property real progress: 0

    tint: tileTint
    padding: 10
    prominent: unlocked
    density: DensityScope.density
    // The grade colours are pale on the light ground (silver and gold about 2:1); small text takes their
    // deep shade there, while the symbol and the panel keep the colour itself. A locked tile fades its
    // symbol only, so its texts still read.
    readonly property color ink: Theme.dark ? Theme.ink(tileTint) : Qt.darker(tileTint, 2.2)

    ColumnLayout {
        width: parent.width
        spacing: 7
        RowLayout {
            spacing: 8
            Layout.fillWidth: true
            SymbolImage {
                objectName: "tileSymbol"
                Layout.preferredWidth: 22
                symbol: root.symbol
                size: 15
                color: root.tileTint
                opacity: root.unlocked ? 1 : 0.55
            }
            ColumnLayout {
                spacing: 1
                Layout.fillWidth: true
                Text {
                    objectName: "tileTitle"
                    Layout.fillWidth: true
                    text: root.title
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                    font.bold: true
                    color: root.unlocked ? Theme.primary : Theme.secondary
                }
                Text {
                    text: root.xpText
                    font.family: Theme.fontFamily
                    font.pixelSize: 9
                    font.weight: Font.DemiBold
                    color: root.ink
                }
            }
        }
        Text {
            id: detailText
            Layout.fillWidth: true
            // Two lines' room, always (a height short of two lines would cut the text after one).
            Layout.preferredHeight: Math.max(implicitHeight, Math.ceil(fontMetrics.lineSpacing * 2) + 1)
            text: root.detail
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption2Size
            color: Theme.secondary
            FontMetrics { id: fontMetrics; font: detailText.font }
        }
        RowLayout {
            visible: root.unlocked
            spacing: 4
            SymbolImage { symbol: "checkmark.seal.fill"; size: 9; color: root.tileTint }
            Text {
                objectName: "tileUnlocked"
                text: root.unlockedText
                font.family: Theme.fontFamily
                font.pixelSize: 9
                font.weight: Font.Medium
                color: root.ink
            }
        }
        SegmentedMeter {
            objectName: "tileMeter"
            visible: !root.unlocked
            Layout.fillWidth: true
            Layout.preferredHeight: 4
            fraction: root.progress
            tint: Theme.secondary
        }
    }
}
