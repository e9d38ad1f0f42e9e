pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Shapes
import Kestrova.UI

// The arcade panel look around one content item. `padding` defaults to the density's step; setting it
// overrides the density. The kit passes the window's density (its DensityScope.density) as `density`.
Item {
    id: root
    property color tint: Theme.cyan
    property bool prominent: false
    // The base fill; a panel on a dark surface passes that surface's well.
    property color fill: Theme.secondaryBackground
    property int density: 2
    property alias padding: pane.padding
    default property alias content: pane.contentData
    readonly property var look: prominent
        ? { "wash": 0.2, "outline": 0.65, "outlineWidth": 1.5, "arm": 15, "bracket": 0.9, "bracketWidth": 1.8 }
        : { "wash": 0.1, "outline": 0.3, "outlineWidth": 1.0, "arm": 12, "bracket": 0.55, "bracketWidth": 1.4 }

    implicitWidth: pane.implicitWidth
    implicitHeight: pane.implicitHeight

    // Back to front: tint wash, base fill, content, outline, brackets.
    Pane {
        id: pane
        anchors.fill: parent
        padding: ArcadeGeometry.panelPadding(root.density, undefined)
        background: Item {
            ArcadeShape {
                anchors.fill: parent
                cut: 10
                fillGradient: LinearGradient {
                    x1: 0; y1: 0; x2: root.width; y2: root.height
                    GradientStop { position: 0; color: Qt.rgba(root.tint.r, root.tint.g, root.tint.b, root.look.wash) }
                    GradientStop { position: 1; color: Qt.rgba(root.tint.r, root.tint.g, root.tint.b, 0) }
                }
            }
            ArcadeShape {
                anchors.fill: parent
                cut: 10
                fillColor: root.fill
            }
        }
    }
    ArcadeShape {
        anchors.fill: parent
        cut: 10
        strokeColor: Qt.rgba(root.tint.r, root.tint.g, root.tint.b, root.look.outline)
        strokeWidth: root.look.outlineWidth
    }
    Shape {
        anchors.fill: parent
        enabled: false // the brackets take no pointer input
        ShapePath {
            fillColor: "transparent"
            strokeColor: Qt.rgba(root.tint.r, root.tint.g, root.tint.b, root.look.bracket)
            strokeWidth: root.look.bracketWidth
            capStyle: ShapePath.FlatCap
            joinStyle: ShapePath.MiterJoin
            PathSvg { path: ArcadeGeometry.brackets(root.width, root.height, root.look.arm, 0) }
        }
    }
}
