pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kestrova.UI
import Kestrova.App

// Samples CPU and memory once more, now; unavailable while a sample pass runs.
Button {
    id: button
    required property DashboardModel dashboard
    objectName: "refreshButton"
    text: "Refresh"
    enabled: !button.dashboard.isLoading
    // A pass takes a few milliseconds: the greyed look waits a moment, so the button is not redrawn twice
    // on every pass, while clicks are refused for the whole pass.
    property bool looksDisabled: false
    onEnabledChanged: if (enabled) looksDisabled = false
    Timer {
        interval: 250
        running: !button.enabled
        onTriggered: button.looksDisabled = true
    }
    flat: true
    hoverEnabled: true
    ToolTip.visible: hovered
    ToolTip.delay: 600
    ToolTip.text: "Sample CPU and memory again right now"
    contentItem: Row {
        spacing: 6
        SymbolImage {
            anchors.verticalCenter: parent.verticalCenter
            symbol: "arrow.clockwise"
            size: Theme.bodySize
            width: size
            height: size
            color: button.looksDisabled ? Theme.tertiary : Theme.primary
        }
        PlainLabel {
            anchors.verticalCenter: parent.verticalCenter
            text: button.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.bodySize
            color: button.looksDisabled ? Theme.tertiary : Theme.primary
        }
    }
    background: Rectangle {
        radius: 6
        color: button.hovered && button.enabled ? Theme.alpha(Theme.primary, 0.08) : "transparent"
    }
    onClicked: button.dashboard.refresh()
}
