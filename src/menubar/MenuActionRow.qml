pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kestrova.UI

// One line of the popover's action list: symbol, title and the key hint; the whole line is the button.
Item {
    id: root
    property string icon
    property string title
    property string shortcut
    signal clicked()

    implicitHeight: line.implicitHeight + 6
    implicitWidth: line.implicitWidth + 14

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: Theme.alpha(Theme.accent, 0.15)
        visible: hover.hovered
    }
    RowLayout {
        id: line
        anchors.fill: parent
        anchors.leftMargin: 7
        anchors.rightMargin: 7
        anchors.topMargin: 3
        anchors.bottomMargin: 3
        spacing: 8
        SymbolImage {
            symbol: root.icon
            size: Theme.bodySize
            color: Theme.secondary
            Layout.preferredWidth: 18
            Layout.preferredHeight: Theme.bodySize
        }
        PlainLabel {
            text: root.title
            font.family: Theme.fontFamily
            font.pixelSize: Theme.bodySize
            color: Theme.primary
        }
        Item { Layout.fillWidth: true }
        PlainLabel {
            visible: root.shortcut.length > 0
            text: root.shortcut
            font.family: "monospace"
            font.pixelSize: Theme.captionSize
            color: Theme.tertiary
        }
    }
    HoverHandler { id: hover }
    TapHandler { onTapped: root.clicked() }
}
