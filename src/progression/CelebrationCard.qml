pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.Progression

// One celebration: its symbol, "Unlocked", the title and detail, and a close button. It scales in when
// first shown and closes itself after six seconds; the wait belongs to the card and ends with it.
Item {
    id: root
    property string celebrationId
    property string title
    property string detail
    property string symbol
    property int grade: -1
    property bool appeared: false
    readonly property color tint: RigLooks.gradeColor(grade)
    signal dismissed(string id)

    implicitHeight: panel.implicitHeight
    LayoutMirroring.enabled: false

    // The card floats over the page: a soft shadow, then an opaque backing under the panel's own
    // translucent fill, so the section below never reads through it.
    ArcadeShape {
        x: panel.x
        y: panel.y + 4
        width: panel.width
        height: panel.height
        scale: panel.scale
        cut: 10
        fillColor: Qt.rgba(0, 0, 0, 0.12)
    }
    ArcadeShape {
        x: panel.x
        y: panel.y
        width: panel.width
        height: panel.height
        scale: panel.scale
        cut: 10
        fillColor: Theme.window
    }
    ArcadePanel {
        id: panel
        objectName: "celebrationPanel"
        anchors.right: parent.right
        width: Math.min(parent.width, implicitWidth)
        tint: root.tint
        padding: 12
        prominent: true
        scale: root.appeared ? 1 : 0.92
        // Always, as the overlay's slide is.
        Behavior on scale {
            NumberAnimation { duration: Motion.snappySpringDuration; easing: Motion.snappySpring }
        }

        RowLayout {
            spacing: 10
            SymbolImage { symbol: root.symbol; size: 18; color: root.tint }
            ColumnLayout {
                spacing: 1
                Layout.maximumWidth: 220
                ArcadeLabel { text: "Unlocked"; size: 8 }
                Text {
                    objectName: "celebrationTitle"
                    Layout.maximumWidth: 220
                    text: root.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                    font.weight: Font.Black
                    color: Theme.primary
                }
                Text {
                    Layout.maximumWidth: 220
                    text: root.detail
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.caption2Size
                    color: Theme.secondary
                }
            }
            AbstractButton {
                objectName: "celebrationClose"
                implicitWidth: 20
                implicitHeight: 20
                Accessible.name: "Close"
                contentItem: Item {
                    SymbolImage { anchors.centerIn: parent; symbol: "xmark"; size: 9; color: Theme.tertiary }
                }
                onClicked: root.dismissed(root.celebrationId)
            }
        }
    }

    // Six seconds from when the card is first seen: a card raised while the dashboard is hidden (the
    // program in the tray) waits for the window to show. Once started, it runs on.
    property bool seen: false
    readonly property bool onScreen: root.Window.window !== null && root.Window.window.visible
                                     && root.Window.window.visibility !== Window.Minimized
    onOnScreenChanged: if (onScreen) seen = true
    Timer {
        objectName: "dismissTimer"
        interval: 6000
        running: root.seen
        onTriggered: root.dismissed(root.celebrationId)
    }
    Component.onCompleted: {
        appeared = true
        if (onScreen) seen = true
    }
}
