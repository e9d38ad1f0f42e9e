pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.Progression

// The level chip at the foot of the sidebar: the rank of the best score and the level ring. A click
// opens the start section; each XP gain pulses it and sends up a token (none while motion is stilled).
Item {
    id: root
    objectName: "rigHUDChip"
    property RigProgress rig: null
    readonly property alias model: hud
    readonly property int tokenCount: tokens.count
    signal openRequested()

    implicitWidth: button.implicitWidth + 16
    implicitHeight: button.implicitHeight + 8

    RigHudModel {
        id: hud
        rig: root.rig
        still: Motion.still
        onPulse: {
            button.pulsing = true
            pulseReset.restart()
        }
    }
    KeyedListModel {
        id: tokens
        key: "id"
        values: hud.flights
    }

    AbstractButton {
        id: button
        objectName: "rigChipButton"
        property bool pulsing: false
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        padding: 0
        scale: pulsing ? 1.04 : 1
        Behavior on scale {
            enabled: !Motion.still
            NumberAnimation { duration: Motion.snappySpringDuration; easing: Motion.snappySpring }
        }
        Accessible.name: hud.chipTooltip
        ToolTip.text: hud.chipTooltip
        ToolTip.visible: hovered
        ToolTip.delay: 600
        onClicked: root.openRequested()

        // The panel's pane would take the presses meant for the button.
        contentItem: ArcadePanel {
            enabled: false
            tint: Theme.cyan
            padding: 9
            ColumnLayout {
                width: parent.width
                spacing: 6
                RankBadge {
                    objectName: "chipBadge"
                    visible: hud.hasBest
                    tier: hud.bestTier
                    composite: hud.bestComposite
                    compact: true
                }
                XPBar {
                    objectName: "chipBar"
                    Layout.fillWidth: true
                    level: hud.level
                    into: hud.into
                    span: hud.span
                    compact: true
                }
            }
        }
        background: null

        Timer {
            id: pulseReset
            interval: 220
            onTriggered: button.pulsing = false
        }

        Repeater {
            model: tokens
            XPToken {
                required property var modelData
                text: modelData.text
                onLanded: hud.removeFlight(modelData.id)
            }
        }
    }
}
