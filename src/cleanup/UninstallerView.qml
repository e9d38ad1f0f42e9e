pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.Disks
import Kestrova.Storage
import Kestrova.Cleanup

// The Uninstaller: the apps that may be removed on the left, the chosen one with what it left in the
// home folder on the right. Leftovers and the app itself go to the Trash after a confirmation; a packaged
// app is removed by its package manager, whose command the page offers to copy.
Item {
    id: root
    property DiskMonitor disk
    property UninstallerManager uninstaller
    property Navigation appState
    readonly property UninstallerViewModel model: page

    UninstallerViewModel {
        id: page
        disk: root.disk
        uninstaller: root.uninstaller
        appState: root.appState
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        // The application list
        ColumnLayout {
            Layout.fillHeight: true
            Layout.fillWidth: false
            Layout.minimumWidth: 220
            Layout.preferredWidth: 260
            Layout.maximumWidth: 340
            spacing: 0

            TextField {
                id: search
                objectName: "appSearch"
                Layout.fillWidth: true
                Layout.margins: 8
                placeholderText: "Search apps"
                placeholderTextColor: Theme.tertiary
                text: page.searchText
                onTextEdited: page.searchText = search.text
            }
            ListView {
                id: apps
                objectName: "appList"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                model: page
                delegate: ItemDelegate {
                    id: appRow
                    required property string path
                    required property string name
                    required property string sizeText
                    required property url url
                    required property bool selected
                    width: ListView.view.width
                    highlighted: appRow.selected
                    onClicked: page.selectedAppID = appRow.path
                    // The chosen app on an accent wash that reads in both themes.
                    background: Rectangle {
                        radius: 6
                        color: appRow.selected ? Theme.alpha(Theme.accent, 0.24)
                                               : Theme.alpha(Theme.primary, appRow.hovered ? 0.06 : 0)
                    }
                    contentItem: RowLayout {
                        spacing: 8
                        AppIconView { url: appRow.url; size: 20 }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 1
                            PlainLabel {
                                Layout.fillWidth: true
                                text: appRow.name
                                elide: Text.ElideRight
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.bodySize
                                color: Theme.primary
                            }
                            PlainLabel {
                                text: appRow.sizeText
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.caption2Size
                                color: Theme.secondary
                            }
                        }
                    }
                }
            }
        }

        Rectangle {
            Layout.fillHeight: true
            implicitWidth: 1
            color: Theme.quaternary
        }

        // The detail pane
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ArcadeEmptyState {
                objectName: "nothingSelected"
                anchors.centerIn: parent
                width: Math.min(parent.width - 40, 420)
                visible: !page.hasSelection
                headline: "Nothing selected"
                message: "Pick an app on the left to find its leftover files. Everything goes to the Trash, so nothing is lost permanently."
                symbol: "xmark.bin"
                tint: Theme.red
            }

            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 16
                spacing: 12
                visible: page.hasSelection

                // Header
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    AppIconView { url: page.selectedUrl; size: 40 }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        PlainLabel {
                            objectName: "appName"
                            Layout.fillWidth: true
                            text: page.selectedName
                            elide: Text.ElideRight
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.title3Size
                            font.weight: Font.DemiBold
                            color: Theme.primary
                        }
                        PlainLabel {
                            Layout.fillWidth: true
                            text: page.selectedPath
                            elide: Text.ElideMiddle
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.captionSize
                            color: Theme.secondary
                        }
                    }
                    ScanSweep {
                        visible: page.isScanning
                        sweeping: page.isScanning
                        tint: Theme.red
                        barHeight: 6
                        Layout.preferredWidth: 110
                    }
                    PlainLabel {
                        visible: page.isScanning
                        text: "Scanning…"
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.captionSize
                        color: Theme.secondary
                    }
                }

                // What installed it, and the command that removes a packaged app
                PlainLabel {
                    objectName: "kindLine"
                    Layout.fillWidth: true
                    visible: page.kindLine.length > 0
                    text: page.kindLine
                    elide: Text.ElideRight
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.calloutSize
                    color: Theme.secondary
                }
                // Why the program file stays when the app goes
                PlainLabel {
                    objectName: "keptLine"
                    Layout.fillWidth: true
                    visible: page.keptLine.length > 0
                    text: page.keptLine
                    wrapMode: Text.WordWrap
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.calloutSize
                    color: Theme.secondary
                }
                RowLayout {
                    Layout.fillWidth: true
                    visible: page.removalCommand.length > 0
                    spacing: 8
                    PlainLabel {
                        objectName: "removalCommand"
                        Layout.fillWidth: true
                        visible: page.removalCommand.length > 0
                        text: page.removalCommand
                        elide: Text.ElideRight
                        font.family: "monospace"
                        font.pixelSize: Theme.calloutSize
                        color: Theme.primary
                    }
                    Button {
                        objectName: "copyCommand"
                        visible: page.removalCommand.length > 0
                        text: "Copy Command"
                        onClicked: page.copyRemovalCommand()
                    }
                }

                Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.quaternary }

                // Leftovers
                ArcadeEmptyState {
                    objectName: "nothingLeft"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    visible: page.showsNothingLeft
                    headline: "Nothing left behind"
                    message: "This app has no leftover files in your home folder. Removing the app itself is all there is to do."
                    symbol: "checkmark.seal"
                    tint: Theme.green
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    visible: !page.showsNothingLeft
                    spacing: 6
                    RowLayout {
                        Layout.fillWidth: true
                        PlainLabel {
                            objectName: "leftoversHeader"
                            text: page.leftoversHeader
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.headlineSize
                            font.weight: Font.DemiBold
                            color: Theme.primary
                        }
                        Item { Layout.fillWidth: true }
                        ReclaimRankLegend { Layout.maximumWidth: 420 }
                    }
                    ListView {
                        objectName: "leftoverList"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        clip: true
                        spacing: 2
                        model: KeyedListModel { values: page.leftovers; key: "id" }
                        delegate: Item {
                            id: leftoverRow
                            required property var modelData
                            width: ListView.view.width
                            implicitHeight: rowLayout.implicitHeight + 8
                            HoverHandler { id: hover }
                            PlainToolTip { visible: hover.hovered; text: leftoverRow.modelData.id; delay: 600 }
                            RowLayout {
                                id: rowLayout
                                anchors.fill: parent
                                anchors.topMargin: 4
                                anchors.bottomMargin: 4
                                spacing: 8
                                Switch {
                                    checked: leftoverRow.modelData.checked
                                    onToggled: page.setChecked(leftoverRow.modelData.id, checked)
                                }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 1
                                    PlainLabel {
                                        Layout.fillWidth: true
                                        text: leftoverRow.modelData.name
                                        elide: Text.ElideMiddle
                                        font.family: Theme.fontFamily
                                        font.pixelSize: Theme.bodySize
                                        color: Theme.primary
                                    }
                                    PlainLabel {
                                        text: leftoverRow.modelData.category
                                        font.family: Theme.fontFamily
                                        font.pixelSize: Theme.caption2Size
                                        color: Theme.secondary
                                    }
                                }
                                ReclaimRankBadge { rank: leftoverRow.modelData.rank; reason: leftoverRow.modelData.reason }
                                PlainLabel {
                                    Layout.preferredWidth: 72
                                    horizontalAlignment: Text.AlignRight
                                    text: leftoverRow.modelData.sizeText
                                    font.family: Theme.fontFamily
                                    font.pixelSize: Theme.captionSize
                                    color: Theme.secondary
                                }
                            }
                        }
                    }
                }

                Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.quaternary }

                // Footer
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    Switch {
                        objectName: "includeApp"
                        Layout.fillWidth: true
                        Layout.minimumWidth: 120
                        text: page.includeAppLabel
                        enabled: page.canRemoveApp
                        checked: page.includeApp && page.canRemoveApp
                        onToggled: page.includeApp = checked
                    }
                    PlainLabel {
                        objectName: "message"
                        Layout.fillWidth: true
                        Layout.maximumWidth: 360
                        visible: page.message.length > 0
                        text: page.message
                        wrapMode: Text.WordWrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.captionSize
                        color: page.messageIsFailure ? Theme.red : Theme.secondary
                    }
                    Button {
                        objectName: "selectAll"
                        text: page.selectAllLabel
                        enabled: page.canSelectAll
                        onClicked: page.toggleSelectAll()
                    }
                    Button {
                        id: moveButton
                        objectName: "moveToTrash"
                        enabled: page.canMove
                        text: page.isRemoving ? "" : page.moveLabel
                        palette.button: Theme.red
                        palette.buttonText: "white"
                        opacity: enabled ? 1 : 0.45
                        onClicked: confirm.open()
                        BusyIndicator {
                            anchors.centerIn: parent
                            visible: page.isRemoving
                            running: page.isRemoving
                            width: 18
                            height: 18
                        }
                    }
                }
            }
        }
    }

    ReportsActionResult {
        anchors.fill: parent
        reported: page.lastResult
    }

    Dialog {
        id: confirm
        objectName: "confirm"
        anchors.centerIn: parent
        // Never below its own minimum, also before the page has its size.
        width: Math.max(280, Math.min(root.width - 80, 460))
        modal: true
        title: page.confirmTitle
        contentItem: PlainLabel {
            text: page.confirmMessage
            wrapMode: Text.WordWrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.bodySize
            color: Theme.primary
        }
        footer: RowLayout {
            spacing: 8
            Item { Layout.fillWidth: true }
            Button {
                text: "Cancel"
                onClicked: confirm.close()
            }
            Button {
                objectName: "confirmAction"
                Layout.rightMargin: 12
                Layout.bottomMargin: 12
                text: "Move to Trash"
                palette.button: Theme.red
                palette.buttonText: "white"
                onClicked: {
                    confirm.close()
                    page.confirmRemove()
                }
            }
        }
    }
}
