import QtQuick
import QtQuick.Layouts
import Kestrova.UI

// One status line of a settings row: a symbol and a text in the tone the row's model names.
RowLayout {
    id: line
    property string text
    property string symbol
    property string tone
    spacing: 4
    visible: line.text !== ""

    function toneColor(tone: string): color {
        return tone === "orange" ? Theme.orange : tone === "secondary" ? Theme.secondary : Theme.tertiary
    }

    SymbolImage {
        visible: line.symbol !== ""
        symbol: line.symbol
        size: Theme.caption2Size
        implicitWidth: size
        implicitHeight: size
        color: line.toneColor(line.tone)
        Layout.alignment: Qt.AlignTop
    }
    PlainLabel {
        objectName: "statusText"
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        text: line.text
        font.family: Theme.fontFamily
        font.pixelSize: Theme.caption2Size
        color: line.toneColor(line.tone)
    }
}
