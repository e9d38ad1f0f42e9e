pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kestrova.UI
import Kestrova.Overview

// One part in the memory legend: swatch, (in the full legend) its title, and its bytes. Pointing at it
// sets the panel's hovered part just as pointing at a bar segment does.
Row {
    id: root
    property var entry
    property MemoryActivityModel figures: null
    property bool titled: true
    spacing: 4

    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: 7; height: 7; radius: 1
        color: Theme.alpha(Theme[root.entry.tint], root.entry.tintOpacity)
    }
    PlainLabel {
        visible: root.titled
        anchors.verticalCenter: parent.verticalCenter
        text: root.entry.title.toUpperCase()
        font.family: Theme.fontFamily
        font.pixelSize: 8
        font.bold: true
        font.letterSpacing: 0.7
        color: Theme.secondary
    }
    PlainLabel {
        anchors.verticalCenter: parent.verticalCenter
        text: root.entry.bytesText
        font.family: Theme.fontFamily
        font.pixelSize: 10
        font.weight: Font.DemiBold
        color: Theme.primary
    }
    HoverHandler {
        id: hover
        onHoveredChanged: {
            if (hovered) root.figures.enter(root.entry.part)
            else root.figures.leave(root.entry.part)
        }
    }
    ToolTip.visible: hover.hovered
    ToolTip.text: root.entry.legendTooltip
    ToolTip.delay: 500
}
