pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kestrova.UI
import Kestrova.Progression

// "LVL 2" in the tray popover's header, with the XP left to the next level in its tooltip.
Item {
    id: root
    objectName: "popoverLevelChip"
    property RigProgress rig: null

    implicitWidth: label.implicitWidth + 12
    implicitHeight: label.implicitHeight + 4

    RigHudModel {
        id: hud
        rig: root.rig
        still: true // the popover chip flies no tokens
    }
    ArcadeShape {
        anchors.fill: parent
        cut: 4
        fillColor: Qt.rgba(Theme.cyan.r, Theme.cyan.g, Theme.cyan.b, 0.14)
        strokeColor: Qt.rgba(Theme.cyan.r, Theme.cyan.g, Theme.cyan.b, 0.45)
        strokeWidth: 1
    }
    Text {
        id: label
        objectName: "popoverLevelText"
        anchors.centerIn: parent
        text: hud.levelText
        font.family: Theme.fontFamily
        font.pixelSize: 10
        font.weight: Font.Black
        font.letterSpacing: 0.5
        color: Theme.cyan
    }
    HoverHandler { id: hover }
    ToolTip.text: hud.popoverTooltip
    ToolTip.visible: hover.hovered
    ToolTip.delay: 600
    Accessible.name: hud.popoverTooltip
}
