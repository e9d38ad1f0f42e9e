pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI

// A small button with a symbol before its text; checkable for the category toggles.
Button {
    id: root
    property string symbol: ""
    property color tint: Theme.accent
    implicitHeight: 24
    padding: 4
    leftPadding: 8
    rightPadding: 8
    font.family: Theme.fontFamily
    font.pixelSize: Theme.captionSize
    contentItem: RowLayout {
        spacing: 5
        SymbolImage {
            visible: root.symbol !== ""
            symbol: root.symbol
            size: Theme.captionSize
            color: root.highlighted || root.checked ? "white" : Theme.primary
            opacity: root.enabled ? 1 : 0.4
        }
        PlainLabel {
            text: root.text
            font: root.font
            color: root.highlighted || root.checked ? "white" : Theme.primary
            opacity: root.enabled ? 1 : 0.4
        }
    }
    background: Rectangle {
        radius: 6
        color: root.highlighted || root.checked ? Theme.alpha(root.tint, root.enabled ? (root.down ? 0.75 : 1) : 0.4)
                                                : Theme.alpha(Theme.primary, root.down ? 0.16 : 0.08)
        border.width: 1
        border.color: Theme.alpha(Theme.primary, 0.12)
    }
}
