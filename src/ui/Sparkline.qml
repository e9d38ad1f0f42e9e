pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Kestrova.UI

// A small line of values, oldest first, optionally over a gradient area. No animation: new values redraw.
Shape {
    id: root
    property var values: []
    property color tint: Theme.blue
    property bool filled: false
    property var maxValue: undefined

    implicitHeight: 22
    implicitWidth: 120

    ShapePath {
        objectName: "area"
        strokeColor: "transparent"
        fillGradient: LinearGradient {
            x1: 0; y1: 0; x2: 0; y2: root.height
            GradientStop { position: 0; color: Theme.alpha(root.tint, root.filled ? 0.3 : 0) }
            GradientStop { position: 1; color: Theme.alpha(root.tint, root.filled ? 0.02 : 0) }
        }
        PathSvg { path: root.filled ? KitGeometry.sparklineArea(root.values, root.width, root.height, root.maxValue) : "" }
    }
    ShapePath {
        objectName: "line"
        fillColor: "transparent"
        strokeColor: root.tint
        strokeWidth: 1.4
        capStyle: ShapePath.RoundCap
        joinStyle: ShapePath.RoundJoin
        PathSvg { path: KitGeometry.sparklineLine(root.values, root.width, root.height, root.maxValue) }
    }
}
