pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kestrova.UI

// The label of the floating panel's chrome buttons: a symbol and an optional caption on a cut-corner
// fill, accent while on. The whole rectangle, corners included, is the hit area of the button around it.
Item {
    id: root
    property string symbol
    property string text
    property bool active: false
    readonly property bool hasText: root.text.length > 0
    readonly property color ink: root.active ? Theme.ink(Theme.accent, true) : SurfacePalette.muted

    implicitWidth: Math.max(40, row.implicitWidth + (root.hasText ? 18 : 0))
    implicitHeight: Math.max(36, row.implicitHeight)

    ArcadeShape {
        anchors.fill: parent
        cut: 4
        fillColor: Theme.alpha(root.active ? Theme.accent : SurfacePalette.muted, root.active ? 0.15 : 0.12)
    }
    RowLayout {
        id: row
        anchors.centerIn: parent
        spacing: 5
        SymbolImage {
            symbol: root.symbol
            size: 16
            color: root.ink
            Layout.preferredWidth: 16
            Layout.preferredHeight: 16
        }
        PlainLabel {
            visible: root.hasText
            text: root.text
            font.pixelSize: 12
            font.weight: Font.Medium
            color: root.ink
            elide: Text.ElideNone
        }
    }
}
