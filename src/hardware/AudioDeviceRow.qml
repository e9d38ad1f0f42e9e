pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI

// One audio device: its icon, name and tags over the format line, the volume and the streaming state.
RowLayout {
    id: root
    required property var device
    spacing: 10

    SymbolImage {
        symbol: root.device.symbol
        color: root.device.iconTint
        size: Theme.bodySize
        Layout.preferredWidth: 18
        Layout.topMargin: 2
        Layout.bottomMargin: 2
    }
    ColumnLayout {
        spacing: 2
        Layout.fillWidth: true
        Layout.topMargin: 2
        Layout.bottomMargin: 2
        RowLayout {
            spacing: 6
            PlainLabel {
                objectName: "deviceName"
                text: root.device.name
                font.family: Theme.fontFamily
                font.pixelSize: Theme.bodySize
                font.weight: root.device.emphasised ? Font.DemiBold : Font.Normal
                color: Theme.primary
                elide: Text.ElideRight
                Layout.maximumWidth: 320
            }
            LayoutRepeater {
                model: root.device.tags
                delegate: Tag {
                    required property var modelData
                    text: modelData.text
                    tint: modelData.tint
                }
            }
        }
        PlainLabel {
            objectName: "deviceFormat"
            text: root.device.formatText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.captionSize
            color: Theme.secondary
        }
    }
    // The flexible space: the text column is capped by its labels' widths, so it cannot fill.
    Item { Layout.fillWidth: true }
    ColumnLayout {
        visible: root.device.hasVolume
        spacing: 2
        PlainLabel {
            objectName: "deviceVolume"
            text: root.device.volumeText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.calloutSize
            color: Theme.primary
            Layout.alignment: Qt.AlignRight
        }
        ProgressBar {
            id: bar
            from: 0
            to: 1
            value: root.device.volumeFraction
            Layout.preferredWidth: 70
            Layout.preferredHeight: 4
            background: Rectangle { radius: 2; color: Theme.secondaryBackground }
            contentItem: Item {
                Rectangle {
                    width: bar.visualPosition * parent.width
                    height: parent.height
                    radius: 2
                    color: root.device.volumeTint
                }
            }
        }
    }
    ColumnLayout {
        spacing: 2
        Layout.preferredWidth: 100
        PlainLabel {
            objectName: "deviceStatus"
            text: root.device.statusText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.calloutSize
            color: Theme.ink(root.device.statusTint)
            Layout.alignment: Qt.AlignRight
        }
        PlainLabel {
            visible: root.device.rateText !== ""
            text: root.device.rateText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.captionSize
            color: Theme.secondary
            Layout.alignment: Qt.AlignRight
        }
    }
}
