pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.UI

// A bar meter over the segmented meter; the fraction is made safe (not finite → 0, into 0...1) and the
// segment count follows the width. The item's height is the bar's height.
SegmentedMeter {
    id: root
    readonly property SegmentedMeter meter: root

    tint: Theme.blue
    implicitWidth: 120
    implicitHeight: 6
}
