pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Kestrova.UI

// A 270-degree dial from 135 degrees: track, red zone from the redline, ticks, value arc, peak mark and
// needle, with the children drawn in the centre.
Item {
    id: root
    property real fraction: 0
    property color tint: Theme.blue
    property var redline: undefined
    property var peak: undefined
    property real diameter: 58
    property real ring: 5
    default property alias centre: centreHolder.data

    width: diameter
    height: diameter
    implicitWidth: diameter
    implicitHeight: diameter

    readonly property real safe: KitGeometry.safeFraction(fraction)
    readonly property bool hasRedline: redline !== undefined && redline !== null
    readonly property bool hasPeak: peak !== undefined && peak !== null && isFinite(peak)
    // What the arcs draw; they follow the soft spring unless motion is stilled. They move in whole
    // pixels of the arc's length: a smaller change would draw the same arc, so it starts no animation.
    // A tiny positive value shows as one pixel rather than rounding away.
    readonly property real pixelSteps: Math.max(1, radius * 1.5 * Math.PI)
    function toPixel(value) {
        const stepped = Math.round(value * pixelSteps) / pixelSteps
        return value > 0 && stepped === 0 ? 1 / pixelSteps : stepped
    }
    readonly property real shown: shownPace.value
    readonly property real shownPeak: peakPace.value
    PacedValue { id: shownPace; target: root.toPixel(root.safe); still: Motion.still }
    PacedValue {
        id: peakPace
        target: root.hasPeak ? root.toPixel(KitGeometry.safeFraction(root.peak)) : 0
        still: Motion.still
    }
    // The spring's own frames in whole pixels too: its tail moves by less than one, and redrawing the
    // same arc there costs a frame each.
    readonly property real drawn: toPixel(shown)
    readonly property real drawnPeak: toPixel(shownPeak)

    readonly property int band: KitGeometry.gaugeBand(drawn, hasRedline)
    readonly property color valueColor: band === 2 ? Theme.red : band === 1 ? Theme.yellow : tint
    readonly property var valueArc: KitGeometry.dialArc(width, height, drawn, 135, 270)
    readonly property real radius: Math.min(width, height) / 2

    // A Shape takes a new path when the window polishes it, and an item changed while polishing asks for
    // one more, empty frame; polished as soon as the drawn value moves, it draws on the frame already asked for.
    // (A connection made here runs after the paths' own bindings.)
    Component.onCompleted: {
        // (Outside a window there is nothing to polish.)
        drawnChanged.connect(() => {
            if (!root.Window.window) return
            valueArcShape.ensurePolished()
            needleShape.ensurePolished()
        })
        drawnPeakChanged.connect(() => { if (root.Window.window) peakShape.ensurePolished() })
    }

    Accessible.role: Accessible.ProgressBar
    Accessible.description: KitGeometry.gaugeAccessibleValue(fraction)

    // The track, the red zone and the ticks: drawn once, copied on each frame.
    DialFace {
        objectName: "face"
        anchors.fill: parent
        ring: root.ring
        redline: root.hasRedline ? root.redline : undefined
        trackColor: Theme.alpha(Theme.primary, 0.09)
        zoneColor: Theme.alpha(Theme.red, 0.22)
        tickColor: Theme.alpha(Theme.primary, 0.22)
    }
    Shape {
        id: valueArcShape
        objectName: "valueArc"
        anchors.fill: parent
        visible: root.valueArc.visible
        ShapePath {
            fillColor: "transparent"
            strokeColor: root.valueColor
            strokeWidth: root.ring
            capStyle: ShapePath.FlatCap
            PathAngleArc {
                centerX: root.valueArc.cx; centerY: root.valueArc.cy
                radiusX: root.valueArc.radius; radiusY: root.valueArc.radius
                startAngle: root.valueArc.start; sweepAngle: root.valueArc.sweep
            }
        }
    }
    Shape {
        id: peakShape
        objectName: "peakMark"
        anchors.fill: parent
        visible: KitGeometry.gaugeShowsPeak(root.safe, root.peak)
        ShapePath {
            fillColor: "transparent"
            strokeColor: Theme.alpha(root.tint, 0.55)
            strokeWidth: 1.5
            capStyle: ShapePath.FlatCap
            PathSvg { path: KitGeometry.dialMark(root.width, root.height, root.drawnPeak, 135, 270, root.ring + 3) }
        }
    }
    Shape {
        id: needleShape
        objectName: "needle"
        anchors.fill: parent
        ShapePath {
            fillColor: "transparent"
            strokeColor: root.valueColor
            strokeWidth: 2
            capStyle: ShapePath.FlatCap
            PathSvg { path: KitGeometry.dialMark(root.width, root.height, root.drawn, 135, 270, root.ring + 4) }
        }
    }
    // The centre view: children place themselves (anchors.centerIn: parent).
    Item {
        id: centreHolder
        anchors.fill: parent
    }
}
