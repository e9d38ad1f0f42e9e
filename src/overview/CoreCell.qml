pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kestrova.UI

// One core's bar: an empty cut-corner track, filled from the bottom by the core's load.
Item {
    id: root
    // The bar's figures, as a CoreCellsModel row has them.
    required property real fillHeight
    required property real outlineOpacity
    required property string tintName
    required property string tooltip
    property real barHeight: 92
    readonly property color tint: Theme[tintName]
    width: 11
    height: barHeight

    // A full core's fill reaches the top corner, which the track's cut takes off.
    CutCornerClip {
        anchors.fill: parent
        cut: 3
        ArcadeShape {
            anchors.fill: parent
            cut: 3
            fillColor: Theme.alpha(Theme.primary, 0.09)
        }
        Rectangle {
            objectName: "fill"
            anchors.bottom: parent.bottom
            width: parent.width
            height: root.fillHeight
            gradient: Gradient {
                GradientStop { position: 0; color: Theme.alpha(root.tint, 0.55) }
                GradientStop { position: 1; color: root.tint }
            }
            Behavior on height {
                enabled: !Motion.still
                SoftSpringAnimation { paced: true }
            }
        }
    }
    ArcadeShape {
        anchors.fill: parent
        cut: 3
        strokeColor: Theme.alpha(root.tint, root.outlineOpacity)
        strokeWidth: 1
    }
    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered
    ToolTip.text: root.tooltip
    ToolTip.delay: 300
}
