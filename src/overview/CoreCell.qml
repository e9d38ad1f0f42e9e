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

    // A full core's fill reaches the top corner, which the track's cut takes off. The bar stands on the
    // panel's flat fill, so the cut corners are covered in that colour, and the track and the outline are
    // images: under the software renderer a turned clip or a vector shape repaints the whole bar on every
    // step of its fill, where an image is only copied where the fill moved.
    CutCornerClip {
        anchors.fill: parent
        cut: 3
        matte: Theme.secondaryBackground
        ChartBackdrop {
            objectName: "track"
            anchors.fill: parent
            cut: 3
            fillColor: Theme.alpha(Theme.primary, 0.09)
        }
        Rectangle {
            objectName: "fill"
            anchors.bottom: parent.bottom
            width: parent.width
            // The spring's steps in whole pixels: its tail moves by less than one, and each such step
            // drew a frame that looked the same.
            PacedValue { id: fillPace; target: root.fillHeight; still: Motion.still }
            height: Math.round(fillPace.value)
            gradient: Gradient {
                GradientStop { position: 0; color: Theme.alpha(root.tint, 0.55) }
                GradientStop { position: 1; color: root.tint }
            }
        }
    }
    CardSurface {
        id: outline
        objectName: "outline"
        anchors.fill: parent
        anchors.margins: -outline.margin
        margin: 1
        part: CardSurface.Over
        cut: 3
        // Drawn in the full tint and faded as an item: the fade follows the load on every pass, and
        // an item's opacity changes without drawing the image again.
        outlineColor: root.tint
        outlineWidth: 1
        opacity: root.outlineOpacity
    }
    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered
    ToolTip.text: root.tooltip
    ToolTip.delay: 300
}
