pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.UI

// The chip of one outcome. Its values are taken when it is made, so a chip that is being replaced keeps
// showing its own outcome while it fades out.
Item {
    id: root
    property var outcome
    property bool animated: false
    property bool countsUp: false
    // The presenter's curves: ease-out, or a spring that overshoots for the tiers that spring in.
    property var entryEasing: Motion.ease
    property int entryDuration: 280
    property var countUpEasing: Motion.ease
    property int countUpDuration: 850
    readonly property string outcomeId: outcome ? outcome.id : ""

    property real progress: 0
    property bool appeared: false
    property real shownScale: appeared ? 1 : 0.94
    property real shownOpacity: appeared ? 1 : 0

    implicitWidth: Math.max(170 + 24, panel.implicitWidth)
    implicitHeight: panel.implicitHeight

    Behavior on shownScale {
        enabled: root.animated
        NumberAnimation { duration: root.entryDuration; easing: root.entryEasing }
    }
    Behavior on shownOpacity {
        enabled: root.animated
        NumberAnimation { duration: root.entryDuration; easing: root.entryEasing }
    }
    NumberAnimation {
        id: countUp
        target: root
        property: "progress"
        from: 0
        to: 1
        duration: root.countUpDuration
        easing: root.countUpEasing
    }

    Component.onCompleted: {
        appeared = true
        if (countsUp) countUp.start()
        else progress = 1
    }

    // The shadow, 4 down: stacked faint layers that add up to a quarter black in the middle and fade out
    // over the blur radius (the kit has no blur effect to draw with).
    Repeater {
        model: 6
        ArcadeShape {
            required property int index
            readonly property int grow: index * 2
            x: -grow
            y: 4 - grow
            width: panel.width + 2 * grow
            height: panel.height + 2 * grow
            cut: 10 + grow
            fillColor: Qt.rgba(0, 0, 0, 0.04)
            scale: root.shownScale
            opacity: root.shownOpacity
        }
    }

    ArcadePanel {
        id: panel
        width: root.width
        tint: root.outcome ? root.outcome.tint : "transparent"
        prominent: true
        padding: 12
        scale: root.shownScale
        opacity: root.shownOpacity

        Column {
            spacing: 3
            width: Math.max(170, implicitWidth)
            ArcadeLabel {
                text: root.outcome ? root.outcome.label : ""
                size: 8
            }
            PlainLabel {
                objectName: "countingText"
                text: root.outcome ? root.outcome.value.textAt(root.progress) : ""
                font.family: Theme.fontFamily
                font.pixelSize: 20
                font.weight: Font.Black
                color: Theme.primary
            }
            PlainLabel {
                visible: root.outcome ? root.outcome.hasDetail : false
                width: 170
                text: root.outcome ? root.outcome.detail : ""
                font.family: Theme.fontFamily
                font.pixelSize: Theme.caption2Size
                color: Theme.secondary
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
    }

    Accessible.role: Accessible.StaticText
    Accessible.name: outcome ? outcome.label : ""
    Accessible.description: outcome ? outcome.value.textAt(1) : ""
}
