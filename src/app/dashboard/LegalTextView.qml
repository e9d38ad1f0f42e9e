pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.App

// One legal document, block by block; a message in its place when it cannot be loaded.
ScrollView {
    id: root
    required property DashboardModel dashboard
    property string name
    readonly property bool loaded: root.dashboard.legalDocumentLoads(name)
    readonly property var blocks: root.dashboard.legalBlocks(name)
    clip: true
    contentWidth: availableWidth
    ScrollBar.vertical.policy: ScrollBar.AlwaysOn

    ColumnLayout {
        width: root.availableWidth - 28
        x: 14
        spacing: 10

        Item { implicitHeight: 4 }

        PlainLabel {
            visible: !root.loaded
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: "The document could not be loaded. Reinstall Kestrova from the original download."
            font.family: Theme.fontFamily
            font.pixelSize: Theme.calloutSize
            color: Theme.secondary
        }

        LayoutRepeater {
            model: root.blocks
            delegate: RowLayout {
                id: paragraph
                required property var modelData
                Layout.fillWidth: true
                Layout.topMargin: modelData.kind === "heading" ? 6 : 0
                spacing: 6
                PlainLabel {
                    visible: paragraph.modelData.kind === "bullet"
                    Layout.alignment: Qt.AlignTop
                    text: "•"
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.calloutSize
                    color: Theme.primary
                }
                TextEdit {
                    Layout.fillWidth: true
                    readOnly: true
                    selectByMouse: true
                    wrapMode: Text.Wrap
                    text: paragraph.modelData.text
                    textFormat: paragraph.modelData.kind === "heading" ? Text.PlainText : Text.MarkdownText
                    font.family: Theme.fontFamily
                    font.pixelSize: paragraph.modelData.kind === "heading" ? Theme.headlineSize : Theme.calloutSize
                    font.weight: paragraph.modelData.kind === "heading" ? Font.DemiBold : Font.Normal
                    color: Theme.primary
                }
            }
        }

        Item { implicitHeight: 4 }
    }
}
