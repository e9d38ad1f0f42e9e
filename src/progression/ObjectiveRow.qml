pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI

// One objective of the day as a button that opens its section; a done one is green and dimmed.
AbstractButton {
    id: root
    property string title
    property string detail
    property string symbol
    property string sectionTitle
    property color tint: Theme.accent
    property bool isDone: false

    opacity: isDone ? 0.62 : 1
    padding: 0
    Accessible.name: title
    background: null
    // The panel's pane would take the presses meant for the button.
    contentItem: ArcadePanel {
        enabled: false
        tint: root.tint
        padding: 10
        RowLayout {
            width: parent.width
            spacing: 10
            SymbolImage {
                objectName: "objectiveSymbol"
                Layout.preferredWidth: 22
                symbol: root.symbol
                size: 14
                color: root.tint
            }
            ColumnLayout {
                spacing: 1
                Layout.fillWidth: true
                Text {
                    objectName: "objectiveTitle"
                    Layout.fillWidth: true
                    text: root.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: Theme.primary
                }
                Text {
                    Layout.fillWidth: true
                    text: root.detail
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.caption2Size
                    color: Theme.secondary
                }
            }
            Item { Layout.minimumWidth: 8 }
            ArcadeLabel { objectName: "objectiveSection"; text: root.sectionTitle; size: 8 }
            SymbolImage { symbol: "chevron.right"; size: 10; color: Theme.tertiary }
        }
    }
}
