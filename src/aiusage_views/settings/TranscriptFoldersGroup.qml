pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.AIUsage

// The transcript folders of the AI usage settings: one row a folder, with its format and status, and
// the folder picker that adds one.
ColumnLayout {
    id: group
    required property TranscriptFoldersModel folders
    Layout.fillWidth: true
    spacing: 8
    GroupTitle { text: "Transcript folders" }
    HelpText { text: group.folders.transcriptHelp }
    LayoutRepeater {
        model: group.folders.sourceRows
        delegate: ColumnLayout {
            id: sourceRow
            required property var modelData
            objectName: "sourceRow"
            Layout.fillWidth: true
            spacing: 3
            opacity: sourceRow.modelData.isEnabled ? 1 : 0.5
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Switch {
                    objectName: "sourceSwitch"
                    checked: sourceRow.modelData.isEnabled
                    scale: 0.75
                    Layout.preferredWidth: implicitWidth * 0.75
                    Accessible.name: "Read " + sourceRow.modelData.name
                    onToggled: group.folders.setSourceEnabled(sourceRow.modelData.id, checked)
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 1
                    RowLayout {
                        spacing: 6
                        PlainLabel {
                            objectName: "sourceName"
                            text: sourceRow.modelData.name
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.bodySize
                            font.weight: Font.Medium
                            color: Theme.primary
                        }
                        Rectangle {
                            visible: sourceRow.modelData.isBuiltIn
                            implicitWidth: badge.implicitWidth + 10
                            implicitHeight: badge.implicitHeight + 2
                            radius: 6
                            color: Theme.alpha(Theme.primary, 0.07)
                            PlainLabel {
                                id: badge
                                anchors.centerIn: parent
                                text: "built-in"
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.caption2Size
                                color: Theme.secondary
                            }
                        }
                    }
                    PlainLabel {
                        objectName: "sourcePath"
                        Layout.fillWidth: true
                        text: sourceRow.modelData.path
                        elide: Text.ElideMiddle
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.captionSize
                        color: Theme.secondary
                    }
                }
                ComboBox {
                    objectName: "formatPicker"
                    visible: !sourceRow.modelData.isBuiltIn
                    Layout.preferredWidth: 170
                    Layout.preferredHeight: 30
                    model: group.folders.formatNames
                    currentIndex: sourceRow.modelData.formatIndex
                    font.pixelSize: Theme.captionSize
                    onActivated: (index) => group.folders.setSourceFormat(sourceRow.modelData.id, index)
                }
                RemoveButton {
                    objectName: "removeSource"
                    visible: !sourceRow.modelData.isBuiltIn
                    tip: "Stop reading this folder. Nothing on disk is deleted."
                    Accessible.name: "Stop reading " + sourceRow.modelData.name
                    onClicked: group.folders.removeSource(sourceRow.modelData.id)
                }
            }
            StatusLine {
                Layout.leftMargin: 36
                Layout.fillWidth: true
                text: sourceRow.modelData.statusText
                symbol: sourceRow.modelData.statusSymbol
                tone: sourceRow.modelData.statusTone
            }
        }
    }
    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: 2
        Button {
            objectName: "addFolder"
            text: "Add Folder…"
            onClicked: folderDialog.open()
        }
        Item { Layout.fillWidth: true }
        BusyIndicator {
            objectName: "scanIndicator"
            visible: group.folders.isScanning
            running: visible
            implicitWidth: 18
            implicitHeight: 18
        }
    }

    FolderDialog {
        id: folderDialog
        title: "Choose a folder containing agent transcripts (.jsonl)."
        acceptLabel: "Add"
        currentFolder: group.folders.homeFolder
        onAccepted: group.folders.addFolder(folderDialog.selectedFolder)
    }
}
