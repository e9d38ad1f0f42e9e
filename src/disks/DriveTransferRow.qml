pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kestrova.UI

// The transfer in progress (green) or the last finished one (secondary) of a drive card.
RowLayout {
    id: root
    required property var transfer
    readonly property bool hasTransfer: transfer !== undefined && transfer !== null && transfer.title !== undefined
    spacing: 8

    SymbolImage {
        objectName: "transferSymbol"
        symbol: root.hasTransfer ? root.transfer.symbol : "arrow.down.to.line"
        size: Theme.bodySize
        color: root.hasTransfer ? root.transfer.tint : Theme.secondary
    }
    ColumnLayout {
        spacing: 1
        PlainLabel {
            objectName: "transferTitle"
            text: root.hasTransfer ? root.transfer.title : ""
            font.family: Theme.fontFamily
            font.pixelSize: Theme.captionSize
            font.weight: Font.DemiBold
            color: Theme.primary
        }
        PlainLabel {
            text: root.hasTransfer ? root.transfer.summary : ""
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption2Size
            color: Theme.secondary
        }
    }
    Item { Layout.fillWidth: true }
    PlainLabel {
        id: average
        objectName: "transferAverage"
        text: root.hasTransfer ? root.transfer.averageText : ""
        font.family: Theme.fontFamily
        font.pixelSize: Theme.bodySize
        font.weight: Font.DemiBold
        color: Theme.ink(root.hasTransfer ? root.transfer.tint : Theme.secondary)
        HoverHandler { id: averageHover }
        PlainToolTip {
            visible: averageHover.hovered && root.hasTransfer
            text: root.hasTransfer ? root.transfer.averageHelp : ""
        }
    }
}
