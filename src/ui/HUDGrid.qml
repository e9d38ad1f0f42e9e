pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Kestrova.UI

// A faint grid of lines every `spacing` points, none on the item's own edges.
Shape {
    id: root
    property real spacing: 26
    property color strokeColor: Theme.alpha(Theme.primary, 0.06)
    property real strokeWidth: 1
    enabled: false

    ShapePath {
        fillColor: "transparent"
        strokeColor: root.strokeColor
        strokeWidth: root.strokeWidth
        capStyle: ShapePath.FlatCap
        PathSvg { path: KitGeometry.grid(root.width, root.height, root.spacing) }
    }
}
