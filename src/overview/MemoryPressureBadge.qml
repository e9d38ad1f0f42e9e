pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kestrova.UI

// The kernel's memory-pressure level as a word and a tinted dot.
Item {
    id: root
    // A MemoryPressureBadgeStyle.
    property var badge
    readonly property color tint: badge ? Theme[badge.colorName] : Theme.secondary

    implicitWidth: row.implicitWidth + 16
    implicitHeight: row.implicitHeight + 8

    ArcadeShape {
        anchors.fill: parent
        cut: 5
        fillColor: Theme.alpha(root.tint, 0.13)
        strokeColor: Theme.alpha(root.tint, 0.45)
        strokeWidth: 1
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 5
        LiveDot {
            anchors.verticalCenter: parent.verticalCenter
            tint: root.tint
            active: root.badge ? root.badge.dotActive : false
            size: 6
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 0
            PlainLabel {
                objectName: "pressureWord"
                text: root.badge ? root.badge.word.toUpperCase() : ""
                font.family: Theme.fontFamily
                font.pixelSize: 10
                font.weight: Font.Black
                font.letterSpacing: 0.8
                color: Theme.ink(root.tint)
            }
            ArcadeLabel { text: "Pressure"; size: 8 }
        }
    }
    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered
    ToolTip.text: badge ? badge.tooltip : ""
    ToolTip.delay: 500
}
