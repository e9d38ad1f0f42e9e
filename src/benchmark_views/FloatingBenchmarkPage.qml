pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.Palette

// The floating panel's benchmark page, until the benchmark station is built.
ColumnLayout {
    id: root
    property bool compact: false
    spacing: 6
    SymbolImage {
        symbol: "speedometer"
        size: 22
        color: SurfacePalette.muted
        Layout.preferredWidth: 22
        Layout.preferredHeight: 22
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 24
    }
    PlainLabel {
        text: "Benchmark is not built yet."
        font.pixelSize: Theme.calloutSize
        color: SurfacePalette.label
        horizontalAlignment: Text.AlignHCenter
        Layout.fillWidth: true
    }
}
