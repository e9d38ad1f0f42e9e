pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kestrova.UI

// One display: its icon, name and tags over the mode line, and the bandwidth it scans out.
RowLayout {
    id: root
    required property var display
    spacing: 10

    SymbolImage {
        symbol: root.display.symbol
        color: root.display.iconTint
        size: Theme.bodySize
        Layout.preferredWidth: 18
    }
    ColumnLayout {
        spacing: 2
        Layout.fillWidth: true
        Layout.topMargin: 2
        Layout.bottomMargin: 2
        RowLayout {
            spacing: 6
            PlainLabel {
                objectName: "displayName"
                text: root.display.name
                font.family: Theme.fontFamily
                font.pixelSize: Theme.bodySize
                font.weight: root.display.emphasised ? Font.DemiBold : Font.Normal
                color: Theme.primary
                elide: Text.ElideRight
                Layout.maximumWidth: 320
            }
            LayoutRepeater {
                model: root.display.tags
                delegate: Tag {
                    required property var modelData
                    text: modelData.text
                    tint: modelData.tint
                }
            }
        }
        PlainLabel {
            objectName: "displayMode"
            text: root.display.subtitle
            font.family: Theme.fontFamily
            font.pixelSize: Theme.captionSize
            color: Theme.secondary
        }
    }
    // The flexible space: the text column is capped by its labels' widths, so it cannot fill.
    Item { Layout.fillWidth: true }
    ColumnLayout {
        spacing: 2
        Layout.preferredWidth: 110
        PlainLabel {
            objectName: "displayRate"
            text: root.display.rateText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.calloutSize
            color: Theme.primary
            Layout.alignment: Qt.AlignRight
        }
        PlainLabel {
            text: "scan-out"
            font.family: Theme.fontFamily
            font.pixelSize: Theme.captionSize
            color: Theme.secondary
            Layout.alignment: Qt.AlignRight
        }
    }
}
