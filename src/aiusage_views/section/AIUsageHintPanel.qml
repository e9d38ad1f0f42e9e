pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kestrova.UI

// A full-width note on a faint rounded panel: a symbol beside a headline and its explanation.
Rectangle {
    id: root
    property string symbol
    property color symbolTint: Theme.secondary
    property string headline
    property string message

    radius: 12
    color: Qt.alpha(Theme.quaternary, Theme.quaternary.a * 0.3)
    implicitHeight: row.implicitHeight + 32

    RowLayout {
        id: row
        x: 16
        y: 16
        width: root.width - 32
        spacing: 10
        SymbolImage {
            symbol: root.symbol
            size: Theme.bodySize
            color: root.symbolTint
            Layout.alignment: Qt.AlignTop
        }
        ColumnLayout {
            spacing: 3
            Layout.fillWidth: true
            Text {
                text: root.headline
                font.family: Theme.fontFamily
                font.pixelSize: Theme.calloutSize
                font.weight: Font.Medium
                color: Theme.primary
            }
            Text {
                text: root.message
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.captionSize
                color: Theme.secondary
                Layout.fillWidth: true
            }
        }
    }
}
