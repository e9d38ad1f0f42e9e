pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI

// The open-source components inside the program, each with its whole licence, in the order given. Read
// only: the presenter hands in the list and closes the sheet on `done`.
ColumnLayout {
    id: root
    // [{name, text}], shown as given.
    property var licenses: []
    signal done()

    width: 560
    height: 440
    spacing: 0

    RowLayout {
        Layout.fillWidth: true
        Layout.margins: 16
        spacing: 8
        ColumnLayout {
            spacing: 2
            PlainLabel {
                text: "Acknowledgements"
                font.pixelSize: Theme.headlineSize
                font.weight: Font.DemiBold
                color: Theme.primary
            }
            PlainLabel {
                text: "Kestrova includes the following software."
                font.pixelSize: Theme.captionSize
                color: Theme.secondary
            }
        }
        Item { Layout.fillWidth: true }
        Button { objectName: "acknowledgementsDone"; text: "Done"; onClicked: root.done() }
    }

    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Qt.alpha(Theme.primary, 0.12) }

    ScrollView {
        objectName: "licenceList"
        visible: root.licenses.length > 0
        Layout.fillWidth: true
        Layout.fillHeight: true
        clip: true
        contentWidth: availableWidth
        ScrollBar.vertical.policy: ScrollBar.AlwaysOn

        ColumnLayout {
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 20
            LayoutRepeater {
                model: root.licenses
                delegate: ColumnLayout {
                    id: entry
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 6
                    Accessible.role: Accessible.StaticText
                    Accessible.name: entry.modelData.name + " licence"
                    PlainLabel {
                        text: entry.modelData.name
                        font.pixelSize: Theme.subheadlineSize
                        font.weight: Font.DemiBold
                        color: Theme.primary
                    }
                    // Selectable so it can be copied; plain text, so "<b>" or "<year>" show as written.
                    TextEdit {
                        Layout.fillWidth: true
                        text: entry.modelData.text
                        textFormat: TextEdit.PlainText
                        readOnly: true
                        selectByMouse: true
                        wrapMode: TextEdit.Wrap
                        font.family: "monospace"
                        font.pixelSize: 11
                        color: Theme.secondary
                        selectionColor: Qt.alpha(Theme.accent, 0.35)
                    }
                }
            }
            Item { implicitHeight: 0 }
        }
    }

    ColumnLayout {
        objectName: "noLicences"
        visible: root.licenses.length === 0
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.margins: 16
        spacing: 6
        Item { Layout.fillHeight: true }
        SymbolImage {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 28
            Layout.preferredHeight: 28
            size: 28
            symbol: "doc.text.magnifyingglass"
            color: Theme.secondary
        }
        PlainLabel {
            Layout.alignment: Qt.AlignHCenter
            text: "No licence files were found in this build."
            color: Theme.secondary
        }
        Item { Layout.fillHeight: true }
    }

    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: root.visible
        onActivated: root.done()
    }
}
