pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kestrova.UI

// The small upper-case card caption with an optional symbol, in the secondary style.
RowLayout {
    id: root
    property string text
    property string symbol: ""
    property int density: DensityScope.density
    readonly property var metrics: Density.metrics(density)

    spacing: metrics.labelSpacing

    SymbolImage {
        visible: root.symbol !== ""
        symbol: root.symbol
        size: Theme.captionSize
        color: Theme.secondary
        Layout.alignment: Qt.AlignVCenter
    }
    PlainLabel {
        objectName: "caption"
        text: root.text
        font.family: Theme.fontFamily
        font.pixelSize: root.metrics.labelTextSize
        font.weight: Font.DemiBold
        font.letterSpacing: root.metrics.labelTracking
        font.capitalization: Font.AllUppercase
        color: Theme.secondary
        maximumLineCount: 1
        elide: Text.ElideRight
        Layout.alignment: Qt.AlignVCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: root.text
    }
}
