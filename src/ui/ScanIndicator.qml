import QtQuick
import QtQuick.Layouts
import Kestrova.UI

// A scan's progress: a segmented meter while the total is known, a sweeping band while it is not, with
// an optional caption and the count.
ColumnLayout {
    id: root
    property var progress                 // a scanProgress value
    property color tint: Theme.blue
    property string label: ""
    property real barHeight: 6

    spacing: 6

    readonly property bool meter: progress ? progress.showsMeter : false
    readonly property string countText: progress ? progress.countText : ""

    RowLayout {
        visible: root.label !== "" || root.countText !== ""
        Layout.fillWidth: true
        spacing: 6
        ArcadeLabel {
            visible: root.label !== ""
            text: root.label
            size: 8
        }
        Item { Layout.fillWidth: true }
        PlainLabel {
            visible: root.countText !== ""
            text: root.countText
            font.family: Theme.fontFamily
            font.pixelSize: 10
            font.weight: Font.DemiBold
            color: Theme.secondary
        }
    }
    // A new bar whenever the kind changes, so a returning sweep starts from the leading edge.
    Loader {
        Layout.fillWidth: true
        Layout.preferredHeight: root.barHeight
        sourceComponent: root.meter ? meterBar : sweepBar
    }
    // qmllint disable unqualified
    // Qt 6.4 refuses a bound component in a Loader, so the bars reach root through the file's context.
    Component {
        id: meterBar
        SegmentedMeter {
            fraction: root.progress ? root.progress.fraction : 0
            tint: root.tint
            height: root.barHeight
        }
    }
    Component {
        id: sweepBar
        ScanSweep {
            tint: root.tint
            barHeight: root.barHeight
        }
    }
    // qmllint enable unqualified

    Accessible.role: Accessible.ProgressBar
    Accessible.name: label !== "" ? label : "Scan"
    Accessible.description: progress ? progress.accessibilityValue : "Working"
}
