pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.UI

// A bar meter over the segmented meter; the fraction is made safe first (not finite → 0, into 0...1)
// and the segment count follows the width. The item's height is the bar's height.
Item {
    id: root
    property real fraction: 0
    property color tint: Theme.blue
    property var redline: undefined
    property var peak: undefined
    readonly property alias meter: meter

    implicitWidth: 120
    implicitHeight: 6

    SegmentedMeter {
        id: meter
        anchors.fill: parent
        fraction: KitGeometry.safeFraction(root.fraction)
        tint: root.tint
        redline: root.redline
        peak: root.peak
    }
}
