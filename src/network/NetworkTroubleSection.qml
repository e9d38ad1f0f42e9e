import QtQuick
import QtQuick.Layouts
import Kestrova.UI

// Not bound: the card's Loader builds the accessory Component declared here.

// "Links Under Strain": the connections handed in, each with its retransmit share.
SectionCard {
    id: root
    property var connections: []
    title: "Links Under Strain"
    symbol: "exclamationmark.triangle.fill"
    // The card's Loader builds the chip in this file's context, where `root` resolves.
    accessory: Component {
        StatusChip { text: String(root.connections.length); tint: Theme.orange } // qmllint disable unqualified
    }

    LayoutRepeater {
        model: KeyedListModel { values: root.connections; key: "key" }
        delegate: RowLayout {
            id: line
            required property var modelData
            spacing: 8
            Layout.fillWidth: true
            PlainLabel {
                text: line.modelData.name
                font.family: Theme.fontFamily
                font.pixelSize: Theme.captionSize
                font.weight: Font.Medium
                color: Theme.primary
                maximumLineCount: 1
                elide: Text.ElideRight
            }
            PlainLabel {
                text: line.modelData.remote
                font.family: "monospace"
                font.pixelSize: Theme.caption2Size
                color: Theme.secondary
                elide: Text.ElideMiddle
                Layout.fillWidth: true
            }
            PlainLabel {
                visible: line.modelData.roundTrip !== ""
                text: line.modelData.roundTrip
                font.pixelSize: Theme.caption2Size
                color: Theme.secondary
            }
            LiveValue {
                text: line.modelData.share
                pixelSize: Theme.caption2Size
                tint: Theme.orange
                weight: Font.DemiBold
            }
        }
    }
    PlainLabel {
        text: "Share of sent bytes the connection had to send again. A few percent is normal on a long-lived link; sustained double digits means packet loss on the path."
        font.pixelSize: Theme.caption2Size
        color: Theme.tertiary
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
    }
}
