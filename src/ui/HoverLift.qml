pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.UI

// A hover highlight around one content item: a tinted wash and, unless motion is stilled, a slight lift.
Item {
    id: root
    property color tint: Theme.blue
    property real radius: 6
    readonly property bool hovering: hover.hovered
    default property alias content: holder.data

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height
    scale: hovering && !Motion.still ? 1.008 : 1
    Behavior on scale { enabled: !Motion.still; SnappySpringAnimation {} }

    Rectangle {
        objectName: "wash"
        anchors.fill: parent
        radius: root.radius
        color: root.tint
        opacity: root.hovering ? 0.1 : 0
        Behavior on opacity { enabled: !Motion.still; SnappySpringAnimation {} }
    }
    Item {
        id: holder
        anchors.fill: parent
    }
    HoverHandler { id: hover }
}
