pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kestrova.Arcade
import Kestrova.UI
import Kestrova.Overview

// One segment per part of physical memory. `hovered` is the raw value of the part under the pointer
// ("" for none); the panel around the bar owns it through `hoverOwner`.
Item {
    id: root
    property QtObject monitor: null
    property string hovered: ""
    // The owner of the hovered part (an object with a `hovered` text), when it lives outside the bar.
    property var hoverOwner: null
    readonly property string current: hoverOwner ? hoverOwner.hovered : hovered
    function setHovered(part) { if (hoverOwner) hoverOwner.hovered = part; else hovered = part }
    property real barHeight: 16
    // Recomputed whenever the sampler publishes a new composition.
    readonly property var composition: monitor ? monitor.memoryComposition : undefined
    readonly property var parts: {
        const follows = [composition] // a bare read would be compiled away, and the bar would not follow
        return follows.length ? SectionFigures.compositionParts(monitor, width, current) : []
    }

    implicitHeight: barHeight
    implicitWidth: 240
    Accessible.role: Accessible.ProgressBar
    Accessible.name: "Memory composition"
    Accessible.description: {
        const follows = [composition]
        return follows.length ? SectionFigures.memoryPanel(monitor, 2).summary : ""
    }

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
                model: KeyedListModel { values: root.parts }
                delegate: Rectangle {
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
                            if (hovered) root.setHovered(modelData.part)
                            else root.setHovered(SectionFigures.memoryHoverAfterLeave(root.current, modelData.part))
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
