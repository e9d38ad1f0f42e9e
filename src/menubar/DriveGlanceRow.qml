pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kestrova.UI

// One line about an external drive: its symbol, name and volume line, and the read and write rates.
RowLayout {
    id: root
    required property var drive
    spacing: 6

    Accessible.role: Accessible.StaticText
    Accessible.name: root.drive.name + ", " + root.drive.volumeLine + ", " + root.drive.readText + ", " + root.drive.writeText

    Item {
        Layout.preferredWidth: 16
        Layout.preferredHeight: 16
        SymbolImage {
            anchors.centerIn: parent
            width: 12
            height: 12
            symbol: root.drive.symbol
            size: 12
            color: Theme.orange
        }
    }
    ColumnLayout {
        spacing: 1
        Layout.fillWidth: true
        PlainLabel {
            text: root.drive.name
            font.pixelSize: Theme.calloutSize
            color: SurfacePalette.label
            maximumLineCount: 1
            elide: Text.ElideMiddle
            Layout.fillWidth: true
        }
        PlainLabel {
            text: root.drive.volumeLine
            font.pixelSize: 10
            color: SurfacePalette.muted
            maximumLineCount: 1
            elide: Text.ElideMiddle
            Layout.fillWidth: true
        }
    }
    Item { Layout.minimumWidth: 4 }
    ColumnLayout {
        spacing: 1
        LiveValue {
            darkGround: true
            text: root.drive.readText
            pixelSize: 11
            weight: Font.Medium
            tint: SurfacePalette.muted
            Layout.alignment: Qt.AlignRight
        }
        LiveValue {
            darkGround: true
            text: root.drive.writeText
            pixelSize: 11
            weight: Font.Medium
            tint: SurfacePalette.muted
            Layout.alignment: Qt.AlignRight
        }
    }
}
