pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.UI
import Kestrova.Storage

// The four grades in order, wrapping onto further lines when narrow; each explains itself on hover.
FlowRow {
    id: root
    spacing: 14
    lineSpacing: 4

    ReclaimRankLegendModel { id: legend }

    Repeater {
        model: legend.items
        delegate: Row {
            id: item
            required property var modelData
            spacing: 4
            Accessible.role: Accessible.StaticText
            Accessible.name: modelData.accessibleName

            SymbolImage {
                anchors.verticalCenter: parent.verticalCenter
                symbol: item.modelData.symbol
                size: Theme.captionSize
                color: item.modelData.tint
            }
            PlainLabel {
                anchors.verticalCenter: parent.verticalCenter
                text: item.modelData.label
                font.family: Theme.fontFamily
                font.pixelSize: Theme.captionSize
                color: Theme.secondary
                maximumLineCount: 1
            }

            HoverHandler { id: hover }
            PlainToolTip {
                visible: hover.hovered
                text: item.modelData.explanation
                delay: 500
            }
        }
    }
}
