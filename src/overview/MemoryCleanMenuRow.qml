pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.Overview

// The popover's row that starts the memory cleaner; while a run is under way or has just ended it reads
// the cleaner's status instead of its title.
AbstractButton {
    id: root
    property MemoryCleaner cleaner: null
    readonly property MemoryCleanControlsModel controls: MemoryCleanControlsModel {
        cleaner: root.cleaner
        hovering: root.hovered
    }
    readonly property bool running: controls.running

    enabled: controls.enabled
    hoverEnabled: true
    onClicked: cleaner.boost()
    implicitWidth: content.implicitWidth + 16
    implicitHeight: content.implicitHeight + 10

    background: Rectangle {
        radius: 6
        color: root.controls.menuRowHoverFill ? Theme.alpha(Theme.blue, 0.15) : "transparent"
        Behavior on color { enabled: !Motion.still; ColorAnimation { duration: 200 } }
    }
    // Built at once rather than deferred, since its parts are named; nothing outside them overrides it.
    contentItem: RowLayout { // qmllint disable deferred-property-id
        id: content
        spacing: 8
        Item {
            Layout.preferredWidth: 18
            Layout.preferredHeight: 18
            BusyIndicator {
                anchors.fill: parent
                visible: root.running
                running: visible
            }
            SymbolImage {
                anchors.centerIn: parent
                visible: !root.running
                symbol: "sparkles"
                size: Theme.bodySize
                color: Theme.secondary
            }
        }
        PlainLabel {
            objectName: "menuRowText"
            text: root.controls.menuRowText
            color: Theme[root.controls.menuRowColor]
            font.family: Theme.fontFamily
            font.pixelSize: Theme.bodySize
            maximumLineCount: 1
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
    }
}
