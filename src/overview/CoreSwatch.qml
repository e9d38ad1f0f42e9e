pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.UI

// A colour and its name in the cores section's legends.
Row {
    property color tint
    property string label
    spacing: 4
    Rectangle { width: 10; height: 10; radius: 2; color: parent.tint; anchors.verticalCenter: parent.verticalCenter }
    PlainLabel { text: parent.label; font.family: Theme.fontFamily; font.pixelSize: Theme.captionSize; color: Theme.secondary }
}
