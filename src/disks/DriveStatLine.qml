pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kestrova.UI

// One direction of a drive card: the label, the rate in the line's tint, and the average latency when
// the sample measured one.
RowLayout {
    id: root
    required property var line
    spacing: 6

    PlainLabel {
        Layout.preferredWidth: 38
        text: root.line.label
        font.family: Theme.fontFamily
        font.pixelSize: Theme.captionSize
        color: Theme.secondary
    }
    PlainLabel {
        objectName: "statRate"
        text: root.line.rateText
        font.family: Theme.fontFamily
        font.pixelSize: Theme.bodySize
        font.weight: Font.DemiBold
        color: Theme.ink(root.line.tint)
    }
    PlainLabel {
        id: latency
        objectName: "statLatency"
        visible: root.line.latencyText !== ""
        text: root.line.latencyText
        font.family: Theme.fontFamily
        font.pixelSize: Theme.caption2Size
        color: Theme.tertiary
        HoverHandler { id: latencyHover }
        PlainToolTip {
            visible: latencyHover.hovered && text !== ""
            text: root.line.latencyHelp
        }
    }
}
