pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.UI

// What a section shows until its view is built: one plain line naming it.
Item {
    property alias text: label.text
    PlainLabel {
        id: label
        objectName: "placeholderText"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, implicitWidth)
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        font.family: Theme.fontFamily
        font.pixelSize: Theme.bodySize
        color: Theme.secondary
    }
}
