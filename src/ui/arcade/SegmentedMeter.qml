pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.UI

// One row of segments lit up to the fraction, red from the redline on, with an optional peak marker,
// drawn as one item. The item's height is the row's height.
SegmentedMeterBase {
    tint: Theme.cyan
    // The ink of the unlit segments, drawn faint: the theme's text colour, or white on a dark panel.
    unlitInk: Theme.primary
    redInk: Theme.red
    still: Motion.still
    implicitHeight: 8
    implicitWidth: 120
}
