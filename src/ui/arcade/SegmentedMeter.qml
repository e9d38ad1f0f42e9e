pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.UI

// One row of segments lit up to the fraction, red from the redline on, with an optional peak marker.
// The item's height is the row's height.
Item {
    id: root
    property real fraction: 0
    property color tint: Theme.cyan
    // The ink of the unlit segments, drawn faint: the theme's text colour, or white on a dark panel.
    property color unlitInk: Theme.primary
    property var segments: undefined
    property var redline: undefined
    property var peak: undefined

    implicitHeight: 8
    implicitWidth: 120

    // What is drawn follows these two; they move with the soft spring unless motion is stilled.
    property real shownFraction: ArcadeGeometry.safeFraction(fraction)
    property real shownPeak: ArcadeGeometry.safeFraction(peak === undefined || peak === null ? 0 : peak)
    Behavior on shownFraction {
        enabled: !Motion.still
        NumberAnimation { duration: Motion.softSpringDuration; easing: Motion.softSpring }
    }
    Behavior on shownPeak {
        enabled: !Motion.still
        NumberAnimation { duration: Motion.softSpringDuration; easing: Motion.softSpring }
    }

    readonly property int count: ArcadeGeometry.segmentCount(width, segments)
    readonly property real spacing: ArcadeGeometry.spacing(height)
    readonly property int lit: ArcadeGeometry.litCount(shownFraction, count)
    readonly property real segmentWidth: ArcadeGeometry.segmentWidth(width, count, spacing)
    readonly property bool hasPeak: peak !== undefined && peak !== null && isFinite(peak)
    readonly property real peakX: hasPeak ? ArcadeGeometry.peakOffset(shownPeak, shownFraction, width) : -1

    Repeater {
        // None until a layout sizes the meter: the count for no width would be built and thrown away.
        model: root.width > 0 ? root.count : 0
        Rectangle {
            required property int index
            readonly property int tone: ArcadeGeometry.segmentTone(index, root.count, root.lit, root.redline)
            x: index * (root.segmentWidth + root.spacing)
            width: root.segmentWidth
            height: root.height
            radius: 1
            color: tone === 0 ? root.tint : tone === 1 ? root.unlitInk : Theme.red
            opacity: tone === 1 ? 0.1 : tone === 3 ? 0.16 : 1
        }
    }
    Rectangle {
        objectName: "peakMarker"
        visible: root.peakX >= 0
        // Whole pixels, so the spring's tail does not redraw it.
        x: Math.round(Math.max(0, root.peakX))
        y: -2
        width: 1.5
        height: root.height + 4
        color: root.tint
        opacity: 0.85
    }
}
