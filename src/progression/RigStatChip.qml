pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kestrova.UI

// A lifetime counter of the hero panel: symbol, value and caption on a chamfered well.
Item {
    id: root
    property string label
    property string value
    property string symbol
    property color tint: Theme.accent

    implicitWidth: row.implicitWidth + 16
    implicitHeight: row.implicitHeight + 12

    ArcadeShape {
        anchors.fill: parent
        cut: 6
        fillColor: Theme.alpha(Theme.secondaryBackground, 0.9)
    }
    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        anchors.topMargin: 6
        anchors.bottomMargin: 6
        spacing: 5
        SymbolImage { symbol: root.symbol; size: 10; color: root.tint }
        ColumnLayout {
            spacing: 0
            Layout.fillWidth: true
            Text {
                objectName: "statValue"
                text: root.value
                font.family: Theme.fontFamily
                font.pixelSize: 12
                font.bold: true
                color: Theme.primary
            }
            ArcadeLabel { text: root.label; size: 8 }
        }
    }
}
