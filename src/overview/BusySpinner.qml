pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.UI

// A small indeterminate progress indicator: eight dots round a ring, the bright one stepping on eight
// times a second while it is shown and motion is not reduced. It is built once and only hidden: a
// hidden item draws nothing and its timer stops, where a Controls indicator rebuilt for each pass cost
// a component made and destroyed every pass, and one only hidden faded its spinner out over frames.
Item {
    id: root
    property real size: 16
    property color tint: Theme.secondary
    // The dot that is brightest now, 0 to 7 clockwise from the top.
    property int phase: 0

    implicitWidth: size
    implicitHeight: size

    Timer {
        interval: 125
        repeat: true
        running: root.visible && !Motion.still
        onTriggered: root.phase = (root.phase + 1) % 8
    }

    Repeater {
        model: 8
        delegate: Rectangle {
            id: dot
            required property int index
            readonly property real angle: index * Math.PI / 4
            readonly property real dotSize: Math.max(2, Math.round(root.size * 0.22))
            width: dotSize
            height: dotSize
            radius: dotSize / 2
            x: Math.round((root.size - dotSize) / 2 + Math.sin(angle) * (root.size - dotSize) / 2)
            y: Math.round((root.size - dotSize) / 2 - Math.cos(angle) * (root.size - dotSize) / 2)
            color: root.tint
            // The bright dot, and a tail that fades behind it.
            opacity: 1 - ((root.phase - index + 8) % 8) * 0.11
        }
    }
}
