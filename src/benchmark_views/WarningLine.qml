pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kestrova.UI

// One condition warning: the triangle and the sentence in orange.
RowLayout {
    id: root
    property string text
    property real pixelSize: Theme.captionSize
    spacing: 5
    SymbolImage {
        symbol: "exclamationmark.triangle.fill"
        size: root.pixelSize
        color: Theme.orange
        Layout.alignment: Qt.AlignTop
    }
    PlainLabel {
        text: root.text
        font.family: Theme.fontFamily
        font.pixelSize: root.pixelSize
        color: Theme.orange
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
}
