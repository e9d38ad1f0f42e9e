pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.UI

// A status dot; when active, a faint ring around it. The frame is the same either way.
Item {
    id: root
    property color tint: Theme.green
    property bool active: false
    property real size: 8

    implicitWidth: size * 1.9
    implicitHeight: size * 1.9

    Rectangle {
        objectName: "dot"
        anchors.centerIn: parent
        width: root.size
        height: root.size
        radius: width / 2
        color: root.active ? root.tint : Theme.alpha(Theme.secondary, 0.45)
    }
    Rectangle {
        objectName: "ring"
        visible: root.active
        anchors.centerIn: parent
        width: root.size * 1.9
        height: root.size * 1.9
        radius: width / 2
        color: "transparent"
        border.width: 1
        border.color: Theme.alpha(root.tint, 0.35)
    }
}
