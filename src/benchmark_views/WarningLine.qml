pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kestrova.UI

// One condition warning: the triangle and the sentence in orange; a card may ask for a weight and a
// line limit (0: as many lines as the sentence needs).
RowLayout {
    id: root
    property string text
    property real pixelSize: Theme.captionSize
    property int weight: Font.Normal
    property int maximumLines: 0
    // Orange caption text is about 2:1 on the light ground; its deep shade reads there. A card on a dark
    // surface gives the orange itself.
    property color ink: Theme.dark ? Theme.orange : Qt.darker(Theme.orange, 1.6)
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
        font.weight: root.weight
        color: root.ink
        wrapMode: Text.Wrap
        maximumLineCount: root.maximumLines > 0 ? root.maximumLines : 1000000
        elide: root.maximumLines > 0 ? Text.ElideRight : Text.ElideNone
        Layout.fillWidth: true
    }
}
