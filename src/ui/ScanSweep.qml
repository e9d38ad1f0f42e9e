pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.UI

// A band sweeping along a thin track while a scan has no count; it rests in the middle, fainter, while
// motion is stilled.
Item {
    id: root
    property color tint: Theme.blue
    property real barHeight: 6
    property bool sweeping: false

    implicitHeight: barHeight
    implicitWidth: 120
    height: barHeight
    clip: true

    ScanSweepModel {
        id: geo
        trackWidth: root.width
        still: Motion.still
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.alpha(Theme.primary, 0.08)
    }
    Rectangle {
        id: band
        width: geo.bandWidth
        height: root.height
        x: geo.still ? geo.restOffset : (root.sweeping ? geo.endOffset : geo.startOffset)
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Theme.alpha(root.tint, 0) }
            GradientStop { position: 0.5; color: Theme.alpha(root.tint, geo.tintOpacity) }
            GradientStop { position: 1; color: Theme.alpha(root.tint, 0) }
        }
    }
    NumberAnimation {
        target: band
        property: "x"
        from: geo.startOffset
        to: geo.endOffset
        duration: geo.sweepDuration
        loops: Animation.Infinite
        running: root.sweeping && !geo.still && root.visible
    }

    Component.onCompleted: sweeping = true
}
