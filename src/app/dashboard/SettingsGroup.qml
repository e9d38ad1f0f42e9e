pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kestrova.UI

// One group of the settings section: a headline with its symbol, then the group's rows.
ColumnLayout {
    id: group
    property string title
    property string symbol
    default property alias content: rows.data
    Layout.fillWidth: true
    spacing: 10

    RowLayout {
        spacing: 6
        SymbolImage {
            symbol: group.symbol
            size: Theme.headlineSize
            implicitWidth: size
            implicitHeight: size
            color: Theme.primary
        }
        PlainLabel {
            text: group.title
            font.family: Theme.fontFamily
            font.pixelSize: Theme.headlineSize
            font.weight: Font.DemiBold
            color: Theme.primary
        }
    }
    ColumnLayout {
        id: rows
        Layout.fillWidth: true
        spacing: group.spacing
    }
}
