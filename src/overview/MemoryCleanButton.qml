pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.Overview

// Starts the memory cleaner; with `showsStatus`, its last word stands beside the button.
RowLayout {
    id: root
    property MemoryCleaner cleaner: null
    property bool showsStatus: false
    readonly property MemoryCleanControlsModel controls: MemoryCleanControlsModel {
        cleaner: root.cleaner
        showsStatus: root.showsStatus
    }
    readonly property bool running: controls.running
    spacing: 8

    Button {
        id: button
        objectName: "cleanButton"
        enabled: root.controls.enabled
        onClicked: root.cleaner.boost()
        ToolTip.visible: hovered
        ToolTip.text: "Free inactive memory (like a one-click memory boost)"
        ToolTip.delay: 500
        // Built at once rather than deferred, since its parts are named; nothing outside them overrides it.
        contentItem: Item { // qmllint disable deferred-property-id
            implicitWidth: root.running ? spinner.implicitWidth : label.implicitWidth
            implicitHeight: label.implicitHeight
            BusyIndicator {
                id: spinner
                anchors.centerIn: parent
                visible: root.running
                running: visible
                implicitWidth: 16
                implicitHeight: 16
            }
            IconText {
                id: label
                anchors.centerIn: parent
                visible: !root.running
                text: "Free Up Memory"
                symbol: "sparkles"
                pixelSize: Theme.bodySize
            }
        }
    }
    PlainLabel {
        objectName: "cleanStatus"
        visible: root.controls.statusVisible
        text: root.controls.statusText
        color: Theme[root.controls.statusColor]
        font.family: Theme.fontFamily
        font.pixelSize: Theme.captionSize
        maximumLineCount: 1
        elide: Text.ElideRight
        Layout.maximumWidth: 320
    }
}
