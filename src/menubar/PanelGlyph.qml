pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.UI

// A bare symbol of the panel's chrome in a 32 × 28 frame; the button around it picks the colour.
Item {
    id: root
    property string symbol
    property color color: SurfacePalette.muted
    implicitWidth: 32
    implicitHeight: 28
    SymbolImage {
        anchors.centerIn: parent
        width: 16
        height: 16
        symbol: root.symbol
        size: 16
        color: root.color
    }
}
