import QtQuick
import QtQuick.Controls.Basic
import Kestrova.UI

// The minus button that removes a folder, a rate or a provider, with its tooltip.
ToolButton {
    id: remove
    property string tip
    implicitWidth: 24
    implicitHeight: 24
    hoverEnabled: true
    contentItem: SymbolImage {
        symbol: "minus.circle"
        size: 14
        color: remove.hovered ? Theme.red : Theme.secondary
    }
    background: Item {}
    PlainToolTip {
        visible: remove.hovered && remove.tip !== ""
        delay: 500
        text: remove.tip
    }
}
