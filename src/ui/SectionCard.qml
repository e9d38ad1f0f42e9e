import QtQuick
import QtQuick.Layouts
import Kestrova.UI

// A titled card: the header (symbol, title, accessory) stands above the card, outside its background.
// The children are the card's content, stacked with the density's spacing.
ColumnLayout {
    id: root
    property string title
    property string symbol: ""
    property Component accessory: null
    property int density: DensityScope.density
    default property alias content: stack.data
    readonly property var metrics: Density.metrics(density)

    spacing: metrics.sectionHeaderSpacing

    RowLayout {
        spacing: 6
        Layout.fillWidth: true
        SymbolImage {
            visible: root.symbol !== ""
            symbol: root.symbol
            size: Theme.captionSize
            color: Theme.secondary
        }
        PlainLabel {
            text: root.title
            font.family: Theme.fontFamily
            font.pixelSize: Theme.subheadlineSize
            font.weight: Font.DemiBold
            color: Theme.primary
        }
        Item { Layout.fillWidth: true }
        Loader {
            active: root.accessory !== null
            sourceComponent: root.accessory
        }
    }
    CardBackground {
        density: root.density
        Layout.fillWidth: true
        ColumnLayout {
            id: stack
            width: parent ? parent.width : 0
            spacing: root.metrics.sectionContentSpacing
        }
    }
}
