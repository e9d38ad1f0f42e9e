pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kestrova.UI

// One rollup card's body: the first rows with their bars and detail lines and the "+ N more" line, or
// the empty state while the ledger has parsed nothing.
ColumnLayout {
    id: root
    property var list: ({ rows: [], more: "", empty: true })
    spacing: 10

    ArcadeEmptyState {
        objectName: "rollupEmpty"
        visible: root.list.empty
        headline: "No traffic logged"
        message: "No agent transcripts have been parsed yet. Add a transcript folder in Settings if yours lives somewhere unusual."
        symbol: "tray"
        tint: Theme.indigo
        Layout.fillWidth: true
    }
    LayoutRepeater {
        model: root.list.rows
        delegate: ColumnLayout {
            id: row
            required property var modelData
            objectName: "rollupRow"
            spacing: 3
            Layout.fillWidth: true
            HoverHandler { id: hover }
            PlainToolTip {
                visible: hover.hovered
                text: row.modelData.tooltip
            }
            RowLayout {
                spacing: 6
                Layout.fillWidth: true
                PlainLabel {
                    objectName: "rollupLabel"
                    text: row.modelData.label
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.calloutSize
                    color: Theme.primary
                    Layout.fillWidth: true
                }
                Text {
                    objectName: "rollupCost"
                    text: row.modelData.cost
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.calloutSize
                    color: Theme.secondary
                    // At most half the row, so an absurd cost never pushes the label out of the card.
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    Layout.maximumWidth: Math.max(60, row.width / 2)
                }
            }
            Item {
                implicitHeight: 4
                Layout.fillWidth: true
                Rectangle {
                    width: parent.width * row.modelData.bar
                    height: 4
                    radius: 2
                    color: Qt.alpha(Theme.blue, 0.7)
                }
            }
            Text {
                text: row.modelData.detail
                font.family: Theme.fontFamily
                font.pixelSize: Theme.caption2Size
                color: Theme.tertiary
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }
    }
    Text {
        objectName: "rollupMore"
        visible: root.list.more !== ""
        text: root.list.more
        font.family: Theme.fontFamily
        font.pixelSize: Theme.captionSize
        color: Theme.tertiary
    }
}
