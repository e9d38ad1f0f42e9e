pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Kestrova.UI

// The cut-corner outline, filled, stroked or both. As a clip, draw the content inside a layer masked by it.
Shape {
    id: root
    property real cut: 10
    property color fillColor: "transparent"
    property color strokeColor: "transparent"
    property real strokeWidth: 1
    property alias fillGradient: outline.fillGradient

    ShapePath {
        id: outline
        fillColor: root.fillColor
        strokeColor: root.strokeColor
        strokeWidth: root.strokeWidth
        capStyle: ShapePath.FlatCap
        joinStyle: ShapePath.MiterJoin
        miterLimit: 10
        PathSvg { path: ArcadeGeometry.outline(root.width, root.height, root.cut) }
    }
}
