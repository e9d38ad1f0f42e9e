pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.UI

// A small coloured label: the text in its tint on a 15 % fill of it.
Rectangle {
    id: root
    required property string text
    required property color tint
    implicitWidth: label.implicitWidth + 10
    implicitHeight: label.implicitHeight + 2
    radius: 4
    color: Qt.rgba(tint.r, tint.g, tint.b, 0.15)
    PlainLabel {
        id: label
        anchors.centerIn: parent
        text: root.text
        font.family: Theme.fontFamily
        font.pixelSize: Theme.caption2Size
        font.weight: Font.Medium
        color: Theme.ink(root.tint)
    }
}
