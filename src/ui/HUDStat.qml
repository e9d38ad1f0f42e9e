pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.UI

// A value over its caption, right-aligned.
Column {
    id: root
    property string label
    property string value
    property color tint: Theme.blue
    spacing: 0

    LiveValue {
        anchors.right: parent.right
        text: root.value
        pixelSize: 13
        weight: Font.Bold
        tint: root.tint
    }
    ArcadeLabel {
        anchors.right: parent.right
        text: root.label
        size: 8
    }
}
