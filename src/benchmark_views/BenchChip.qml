pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI

// The fuse controls' shared chip: 12 pt semibold label on a cut-corner fill with a 1 pt edge, at least
// 24 high, the whole rectangle clickable. Greyed while disabled.
AbstractButton {
    id: root
    property string symbol: ""
    property color fill: Qt.rgba(1, 1, 1, 0.10)
    property color edge: "transparent"
    property color ink: Qt.rgba(1, 1, 1, 0.80)
    property real sidePadding: 7
    property real tracking: 0
    property string tooltip: ""

    leftPadding: root.sidePadding
    rightPadding: root.sidePadding
    topPadding: 5
    bottomPadding: 5
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: Math.max(24, implicitContentHeight + topPadding + bottomPadding)
    opacity: root.enabled ? 1 : 0.45
    Accessible.role: Accessible.Button
    Accessible.name: root.text
    ToolTip.text: root.tooltip
    ToolTip.visible: root.hovered && root.tooltip !== ""
    ToolTip.delay: 600

    background: ArcadeShape {
        cut: 4
        fillColor: root.fill
        strokeColor: root.edge
        strokeWidth: 1
    }
    contentItem: RowLayout {
        spacing: 4
        SymbolImage {
            visible: root.symbol !== ""
            symbol: root.symbol
            size: 11
            color: root.ink
            Layout.alignment: Qt.AlignVCenter
        }
        PlainLabel {
            text: root.text
            font.family: Theme.fontFamily
            font.pixelSize: 12
            font.weight: Font.DemiBold
            font.letterSpacing: root.tracking
            color: root.ink
            Layout.alignment: Qt.AlignVCenter | Qt.AlignHCenter
        }
    }
}
