pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI

// One core: its number, stacked user/system/nice load, a short history and its clamped total.
RowLayout {
    id: root
    property var core
    property color tint: Theme.performanceTint
    spacing: 10

    // The three shares ease in and out over 0.35 s as the core's load changes (at once while motion is
    // stilled); drawn in whole pixels, so the ease's ends, which move by less, draw no frames.
    property real user: root.core.segments[0]
    property real system: root.core.segments[1]
    property real nice: root.core.segments[2]
    Behavior on user { enabled: !Motion.still; NumberAnimation { duration: 350; easing: Motion.ease } }
    Behavior on system { enabled: !Motion.still; NumberAnimation { duration: 350; easing: Motion.ease } }
    Behavior on nice { enabled: !Motion.still; NumberAnimation { duration: 350; easing: Motion.ease } }

    PlainLabel {
        text: "Core " + root.core.id
        font.family: Theme.fontFamily
        font.pixelSize: Theme.captionSize
        color: Theme.secondary
        Layout.preferredWidth: 54
    }
    Item {
        id: bar
        Layout.fillWidth: true
        implicitHeight: 14
        Rectangle { anchors.fill: parent; radius: 3; color: Theme.alpha(Theme.quaternary, 0.35) }
        Item {
            anchors.fill: parent
            clip: true
            Row {
                height: parent.height
                Rectangle { objectName: "userSegment"; height: parent.height; width: Math.round(bar.width * root.user); color: Theme.blue }
                Rectangle { height: parent.height; width: Math.round(bar.width * root.system); color: Theme.orange }
                Rectangle { height: parent.height; width: Math.round(bar.width * root.nice); color: Theme.purple }
            }
        }
    }
    // The trace is taller than its slot and spills over it evenly, so the row keeps its height.
    Item {
        Layout.preferredWidth: 90
        Layout.preferredHeight: 16
        Sparkline {
            objectName: "coreSparkline"
            width: parent.width
            height: 26
            anchors.centerIn: parent
            values: root.core.history
            tint: root.tint
            filled: true
            maxValue: 100
        }
    }
    PlainLabel {
        text: root.core.totalText
        horizontalAlignment: Text.AlignRight
        font.family: Theme.fontFamily
        font.pixelSize: Theme.captionSize
        color: Theme.primary
        Layout.preferredWidth: 52
    }
    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered
    ToolTip.text: root.core.tooltip
    ToolTip.delay: 500
}
