pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Kestrova.UI

// Corner brackets on the top-right and bottom-left corners of the item.
Shape {
    id: root
    property real arm: 11
    property real inset: 0
    property color strokeColor: Theme.alpha(Theme.primary, 0.22)
    property real strokeWidth: 1.2
    enabled: false // decoration only: never takes pointer input

    ShapePath {
        fillColor: "transparent"
        strokeColor: root.strokeColor
        strokeWidth: root.strokeWidth
        capStyle: ShapePath.FlatCap
        joinStyle: ShapePath.MiterJoin
        miterLimit: 10
        PathSvg { path: KitGeometry.brackets(root.width, root.height, root.arm, root.inset) }
    }
}
