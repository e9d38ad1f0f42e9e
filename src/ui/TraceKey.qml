pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.UI

// A legend chip: a short colour bar and an upper-case caption, spoken as written.
Row {
    id: root
    property string text
    property color tint: Theme.blue
    spacing: 3

    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: 7
        height: 3
        radius: 1
        color: root.tint
    }
    PlainLabel {
        anchors.verticalCenter: parent.verticalCenter
        text: root.text
        font.family: Theme.fontFamily
        font.pixelSize: 8
        font.bold: true
        font.letterSpacing: 0.8
        font.capitalization: Font.AllUppercase
        color: Theme.secondary
        Accessible.role: Accessible.StaticText
        Accessible.name: root.text
    }
}
