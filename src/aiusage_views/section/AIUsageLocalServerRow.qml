pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kestrova.UI

// One local inference server that answered: its name and endpoint, how many models it holds, and each
// model with its size when the server gave one.
ColumnLayout {
    id: root
    property var server: ({ name: "", endpoint: "", loaded: "", models: [] })
    objectName: "localServerRow"
    spacing: 4

    RowLayout {
        spacing: 6
        Layout.fillWidth: true
        SymbolImage {
            symbol: "circle.fill"
            size: Theme.caption2Size
            color: Theme.green
        }
        Text {
            text: root.server.name
            font.family: Theme.fontFamily
            font.pixelSize: Theme.calloutSize
            font.weight: Font.Medium
            color: Theme.ink(Theme.green)
        }
        Text {
            text: root.server.endpoint
            font.family: Theme.fontFamily
            font.pixelSize: Theme.captionSize
            color: Theme.secondary
        }
        Item { Layout.fillWidth: true }
        Text {
            text: root.server.loaded
            font.family: Theme.fontFamily
            font.pixelSize: Theme.captionSize
            color: Theme.secondary
        }
    }
    LayoutRepeater {
        model: KeyedListModel { values: root.server.models; key: "name" }
        delegate: RowLayout {
            id: line
            required property var modelData
            spacing: 6
            Layout.fillWidth: true
            Layout.leftMargin: 8
            PlainLabel {
                objectName: "localModelName"
                text: "• " + line.modelData.name
                elide: Text.ElideMiddle
                maximumLineCount: 1
                font.family: Theme.fontFamily
                font.pixelSize: Theme.captionSize
                color: Theme.primary
                Layout.fillWidth: true
            }
            Text {
                visible: line.modelData.size !== ""
                text: line.modelData.size
                font.family: Theme.fontFamily
                font.pixelSize: Theme.captionSize
                color: Theme.secondary
            }
        }
    }
}
