pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.UI

// How the figures are obtained, and which interfaces are left out of the totals.
Column {
    id: root
    property string counting
    property string excluded
    property string sockets
    spacing: 3
    topPadding: 2

    Repeater {
        model: KeyedListModel { values: [root.counting, root.excluded, root.sockets] }
        delegate: PlainLabel {
            required property string modelData
            visible: modelData !== ""
            width: root.width
            text: modelData
            font.family: Theme.fontFamily
            font.pixelSize: Theme.captionSize
            color: Theme.secondary
            wrapMode: Text.WordWrap
        }
    }
}
