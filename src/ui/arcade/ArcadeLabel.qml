pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.UI

// An upper-case caption; assistive technology reads the text in its natural case.
Text {
    id: root
    property real size: 10
    font.family: Theme.fontFamily
    font.pixelSize: size
    font.bold: true
    font.letterSpacing: 1.1
    font.capitalization: Font.AllUppercase
    color: Theme.secondary
    maximumLineCount: 1
    elide: Text.ElideRight
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
