pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kestrova.UI

// The fixed explanation at the foot of the Benchmark page.
ColumnLayout {
    id: root
    property var paragraphs: []
    spacing: 3
    Layout.topMargin: 2
    LayoutRepeater {
        model: root.paragraphs
        delegate: PlainLabel {
            required property string modelData
            text: modelData
            font.family: Theme.fontFamily
            font.pixelSize: Theme.captionSize
            color: Theme.secondary
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }
}
