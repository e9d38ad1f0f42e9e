pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kestrova.UI

// The kit's titled card with its header accessory given as items rather than a component, so the
// accessory is built in its own file's scope (the kit's card loads a component elsewhere).
ColumnLayout {
    id: root
    property string title
    property string symbol: ""
    property int density: DensityScope.density
    property alias headerItems: accessoryRow.data
    default property alias content: stack.data
    readonly property var metrics: Density.metrics(density)
    // On the floating panel's dark surface the card follows the panel's palette, whatever the theme.
    property bool darkSurface: false
    readonly property color primaryInk: root.darkSurface ? SurfacePalette.label : Theme.primary
    readonly property color secondaryInk: root.darkSurface ? SurfacePalette.muted : Theme.secondary
    readonly property color tertiaryInk: root.darkSurface ? SurfacePalette.dim : Theme.tertiary
    readonly property color quaternaryInk: root.darkSurface ? SurfacePalette.faint : Theme.quaternary

    spacing: metrics.sectionHeaderSpacing

    RowLayout {
        spacing: 6
        Layout.fillWidth: true
        SymbolImage {
            visible: root.symbol !== ""
            symbol: root.symbol
            size: Theme.captionSize
            color: root.secondaryInk
        }
        PlainLabel {
            text: root.title
            font.family: Theme.fontFamily
            font.pixelSize: Theme.subheadlineSize
            font.weight: Font.DemiBold
            color: root.primaryInk
        }
        Item { Layout.fillWidth: true }
        RowLayout {
            id: accessoryRow
            spacing: 6
        }
    }
    Item {
        readonly property real inset: root.metrics.cardPadding
        implicitHeight: stack.implicitHeight + 2 * inset
        Layout.fillWidth: true
        CardBackground {
            visible: !root.darkSurface
            density: root.density
            anchors.fill: parent
        }
        ArcadeShape {
            visible: root.darkSurface
            anchors.fill: parent
            cut: 10
            fillColor: SurfacePalette.well
            strokeColor: SurfacePalette.edge
        }
        ColumnLayout {
            id: stack
            x: parent.inset
            y: parent.inset
            width: parent.width - 2 * parent.inset
            spacing: root.metrics.sectionContentSpacing
        }
    }
}
