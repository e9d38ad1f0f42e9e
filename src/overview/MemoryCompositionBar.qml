pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kestrova.UI
import Kestrova.Overview

// One segment per part of physical memory, from the panel's MemoryActivityModel (whose `barWidth` is
// this bar's width); pointing at a segment sets the model's hovered part.
Item {
    id: root
    property MemoryActivityModel figures: null
    property real barHeight: 16

    implicitHeight: barHeight
    implicitWidth: 240
    Accessible.role: Accessible.ProgressBar
    Accessible.name: "Memory composition"
    Accessible.description: figures ? figures.summary : ""

    ArcadeShape {
        anchors.fill: parent
        cut: 4
        fillColor: Theme.alpha(Theme.primary, 0.07)
    }
    // The 1-point gaps can make the row a few points wider than the bar; the cut outline trims them.
    CutCornerClip {
        anchors.fill: parent
        cut: 4
        Row {
            objectName: "segments"
            height: parent.height
            spacing: 1
            Repeater {
                model: KeyedListModel { values: root.figures ? root.figures.parts : [] }
                delegate: Rectangle {
                    id: segment
                    required property var modelData
                    objectName: "segment_" + modelData.part
                    height: root.barHeight
                    width: modelData.width
                    color: Theme.alpha(Theme[modelData.tint], modelData.tintOpacity * modelData.opacity)
                    Behavior on width {
                        enabled: !Motion.still
                        SoftSpringAnimation {}
                    }
                    HoverHandler {
                        id: segmentHover
                        onHoveredChanged: {
                            if (hovered) root.figures.enter(segment.modelData.part)
                            else root.figures.leave(modelData.part)
                        }
                    }
                    ToolTip.visible: segmentHover.hovered
                    ToolTip.text: modelData.tooltip
                    ToolTip.delay: 500
                }
            }
        }
    }
    ArcadeShape {
        anchors.fill: parent
        cut: 4
        strokeColor: Theme.alpha(Theme.memoryTint, 0.25)
        strokeWidth: 1
    }
}
