import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.Network

// Not bound: the card's Loader builds the accessory Component declared here.

// Eight tiles, the byte and packet charts, the links under strain and the footnote.
ScrollView {
    id: root
    required property NetworkOverviewModel model
    contentWidth: availableWidth
    ScrollBar.vertical.policy: ScrollBar.AsNeeded

    component Legend: RowLayout {
        spacing: 8
        LayoutRepeater {
            model: [{ text: "In", tint: Theme.blue }, { text: "Out", tint: Theme.green }]
            delegate: RowLayout {
                id: key
                required property var modelData
                spacing: 3
                SymbolImage { symbol: "circle.fill"; size: 7; color: key.modelData.tint }
                PlainLabel { text: key.modelData.text; font.pixelSize: Theme.caption2Size; color: Theme.secondary }
            }
        }
    }

    NetworkMetrics { id: metrics; density: root.DensityScope.density }

    ColumnLayout {
        width: root.availableWidth - 2 * metrics.inset
        x: metrics.inset
        spacing: metrics.blockSpacing

        Item { implicitHeight: metrics.inset - metrics.blockSpacing }
        GridLayout {
            id: grid
            columns: Math.max(1, Math.floor((width + metrics.tileSpacing) / (150 + metrics.tileSpacing)))
            columnSpacing: metrics.tileSpacing
            rowSpacing: metrics.tileSpacing
            Layout.fillWidth: true
            LayoutRepeater {
                model: KeyedListModel { values: root.model.tiles; key: "title" }
                delegate: MetricTile {
                    required property var modelData
                    objectName: "tile_" + modelData.title
                    title: modelData.title
                    value: modelData.value
                    detail: modelData.detail
                    symbol: modelData.symbol
                    tint: Theme.tint(modelData.tint)
                    history: modelData.history
                    // One height for every tile of a row, so a tile without a trend lines up with its neighbours.
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredWidth: 150
                }
            }
        }
        SectionCard {
            title: "Throughput"
            symbol: "chart.xyaxis.line"
            accessory: Component { Legend {} }
            Layout.fillWidth: true
            NetworkThroughputChart {
                downloadValues: root.model.rateInHistory
                uploadValues: root.model.rateOutHistory
                downloadColor: Theme.blue
                uploadColor: Theme.green
                Layout.fillWidth: true
                Layout.preferredHeight: metrics.chartHeight
            }
            PlainLabel {
                text: "Bytes per second moved by TCP sockets, summed over processes."
                font.pixelSize: Theme.caption2Size
                color: Theme.tertiary
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
        }
        SectionCard {
            title: "Packet Rate"
            symbol: "square.stack.3d.down.right"
            accessory: Component { Legend {} }
            Layout.fillWidth: true
            NetworkThroughputChart {
                downloadValues: root.model.packetsInHistory
                uploadValues: root.model.packetsOutHistory
                downloadColor: Theme.networkTint
                uploadColor: Theme.teal
                Layout.fillWidth: true
                Layout.preferredHeight: metrics.chartHeight
            }
            PlainLabel {
                text: "Packets per second. Read against the byte chart above: the two moving together is bulk transfer, packets alone is chatter."
                font.pixelSize: Theme.caption2Size
                color: Theme.tertiary
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
        }
        NetworkTroubleSection {
            visible: root.model.trouble.length > 0
            connections: root.model.trouble
            Layout.fillWidth: true
        }
        NetworkFootnote {
            counting: root.model.footnoteCounting
            excluded: root.model.footnoteExcluded
            sockets: root.model.footnoteSockets
            Layout.fillWidth: true
        }
        Item { implicitHeight: 0 }
    }
}
