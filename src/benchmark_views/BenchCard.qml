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

    spacing: metrics.sectionHeaderSpacing

    RowLayout {
        spacing: 6
        Layout.fillWidth: true
        SymbolImage {
            visible: root.symbol !== ""
            symbol: root.symbol
            size: Theme.captionSize
            color: Theme.secondary
        }
        PlainLabel {
            text: root.title
            font.family: Theme.fontFamily
            font.pixelSize: Theme.subheadlineSize
            font.weight: Font.DemiBold
            color: Theme.primary
        }
        Item { Layout.fillWidth: true }
        RowLayout {
            id: accessoryRow
            spacing: 6
        }
    }
    CardBackground {
        density: root.density
        Layout.fillWidth: true
        ColumnLayout {
            id: stack
            width: parent ? parent.width : 0
            spacing: root.metrics.sectionContentSpacing
        }
    }
}
