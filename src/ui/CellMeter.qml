pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.UI

// A table cell whose text stands right-aligned over a bar as wide as its share of the cell.
Item {
    id: root
    property string text
    property real fraction: 0
    property color tint: Theme.blue
    property bool emphasised: false

    implicitWidth: label.implicitWidth + 10
    implicitHeight: label.implicitHeight + 2

    CellMeterBar {
        objectName: "bar"
        anchors.fill: parent
        cut: 3
        fraction: root.fraction
        fillColor: Theme.alpha(root.tint, root.emphasised ? 0.3 : 0.15)
    }
    PlainLabel {
        id: label
        anchors.fill: parent
        anchors.leftMargin: 5
        anchors.rightMargin: 5
        anchors.topMargin: 1
        anchors.bottomMargin: 1
        text: root.text
        horizontalAlignment: Text.AlignRight
        verticalAlignment: Text.AlignVCenter
        font.family: Theme.fontFamily
        font.pixelSize: Theme.bodySize
        font.bold: root.emphasised
        color: Theme.primary
        elide: Text.ElideLeft
    }
}
