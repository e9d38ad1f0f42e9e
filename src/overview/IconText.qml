pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.UI

// A symbol and a text in sentence case, for the buttons of the sections.
Row {
    id: root
    property string text
    property string symbol: ""
    property real pixelSize: Theme.captionSize
    property color color: Theme.primary
    spacing: 4
    SymbolImage {
        visible: root.symbol !== ""
        anchors.verticalCenter: parent.verticalCenter
        symbol: root.symbol
        size: root.pixelSize
        color: root.color
    }
    PlainLabel {
        anchors.verticalCenter: parent.verticalCenter
        text: root.text
        font.family: Theme.fontFamily
        font.pixelSize: root.pixelSize
        color: root.color
    }
}
