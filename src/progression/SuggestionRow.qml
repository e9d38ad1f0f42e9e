pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI

// An advisor suggestion as a button; the reclaimable size shows only when there is one.
AbstractButton {
    id: root
    property string icon_: ""
    property string title
    property string detail
    property string impactText

    padding: 0
    Accessible.name: title
    background: null
    // The panel's pane would take the presses meant for the button.
    contentItem: ArcadePanel {
        enabled: false
        tint: Theme.orange
        padding: 10
        RowLayout {
            width: parent.width
            spacing: 10
            SymbolImage { Layout.preferredWidth: 22; symbol: root.icon_; size: 14; color: Theme.orange }
            ColumnLayout {
                spacing: 1
                Layout.fillWidth: true
                Text {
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
            ColumnLayout {
                objectName: "suggestionImpact"
                visible: root.impactText.length > 0
                spacing: 0
                Text {
                    Layout.alignment: Qt.AlignRight
                    text: root.impactText
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                    font.bold: true
                    color: Theme.ink(Theme.orange)
                }
                ArcadeLabel { Layout.alignment: Qt.AlignRight; text: "Reclaimable"; size: 8 }
            }
            SymbolImage { symbol: "chevron.right"; size: 10; color: Theme.tertiary }
        }
    }
}
