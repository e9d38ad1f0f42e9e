pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.Storage

// The review of one location's top-level items: a rank ceiling, the user's own selection, a summary and
// a confirmation that names what will not come back. Everything it moves goes to the Trash through the
// reviewer, which checks every entry again.
Item {
    id: root
    property StorageReclaimer reclaimer: null
    readonly property alias model: sheet
    readonly property alias confirming: confirm.visible
    signal dismissed()

    implicitWidth: 840
    implicitHeight: 560

    StorageReclaimSheetModel {
        id: sheet
        reclaimer: root.reclaimer
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.window
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Header
        ColumnLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            spacing: 6
            RowLayout {
                spacing: 8
                SymbolImage {
                    symbol: sheet.categorySymbol
                    size: Theme.title3Size
                    color: Theme.secondary
                }
                PlainLabel {
                    objectName: "title"
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                    text: sheet.label
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.title3Size
                    font.weight: Font.DemiBold
                    color: Theme.primary
                }
                ReclaimRankBadge {
                    rank: sheet.locationRank
                    reason: sheet.reason
                }
                Item { Layout.fillWidth: true }
                Button {
                    id: revealButton
                    objectName: "reveal"
                    text: "Reveal"
                    implicitHeight: 24
                    padding: 4
                    leftPadding: 8
                    rightPadding: 8
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.footnoteSize
                    contentItem: Row {
                        spacing: 4
                        SymbolImage {
                            anchors.verticalCenter: parent.verticalCenter
                            symbol: "arrow.up.forward.app"
                            size: Theme.footnoteSize
                            color: revealButton.palette.buttonText
                        }
                        PlainLabel {
                            anchors.verticalCenter: parent.verticalCenter
                            text: revealButton.text
                            font: revealButton.font
                            color: revealButton.palette.buttonText
                        }
                    }
                    onClicked: sheet.reveal()
                }
            }
            PlainLabel {
                Layout.fillWidth: true
                text: sheet.reason
                wrapMode: Text.WordWrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.captionSize
                color: Theme.secondary
            }
            TextEdit {
                objectName: "path"
                text: sheet.pathText
                readOnly: true
                selectByMouse: true
                textFormat: TextEdit.PlainText
                font.family: "monospace"
                font.pixelSize: Theme.caption2Size
                color: Theme.tertiary
            }
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.quaternary }

        // Toolbar
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 10
            Layout.bottomMargin: 10
            spacing: 14
            PlainLabel {
                text: "Show"
                font.family: Theme.fontFamily
                font.pixelSize: Theme.bodySize
                color: Theme.primary
            }
            ComboBox {
                id: ceilingPicker
                objectName: "ceiling"
                Layout.preferredWidth: 220
                model: sheet.ceilingOptions
                currentIndex: sheet.ceiling
                onActivated: (index) => sheet.ceiling = index
                HoverHandler { id: ceilingHover }
                PlainToolTip {
                    visible: ceilingHover.hovered
                    delay: 500
                    text: "Raise this only if you know what is in here. Nothing above \"Rebuilds\" comes back for free."
                }
            }
            Button {
                id: selectRebuilds
                objectName: "selectRebuilds"
                text: "Select what rebuilds"
                enabled: sheet.canSelectRebuilds
                onClicked: sheet.selectRebuilds()
                HoverHandler { id: selectHover }
                PlainToolTip {
                    visible: selectHover.hovered
                    delay: 500
                    text: "Selects only the entries that are remade automatically, with nothing lost"
                }
            }
            Button {
                objectName: "clear"
                text: "Clear"
                enabled: sheet.canClear
                onClicked: sheet.clearSelection()
            }
            Button {
                objectName: "rescan"
                text: "Rescan"
                enabled: sheet.canRescan
                onClicked: sheet.rescan()
            }
            Item { Layout.fillWidth: true }
            BusyIndicator {
                visible: sheet.isBusy
                running: sheet.isBusy
                Layout.preferredWidth: 18
                Layout.preferredHeight: 18
            }
            PlainLabel {
                objectName: "busy"
                visible: sheet.isBusy
                text: sheet.busyText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.captionSize
                color: Theme.secondary
            }
        }

        // Summary
        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.bottomMargin: 8
            spacing: 6
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                PlainLabel {
                    objectName: "countLine"
                    text: sheet.countLine
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.calloutSize
                    color: Theme.secondary
                }
                PlainLabel {
                    objectName: "selectedLine"
                    visible: text.length > 0
                    text: sheet.selectedLine
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.calloutSize
                    color: Theme.primary
                }
                Item { Layout.fillWidth: true }
                ReclaimRankLegend { Layout.maximumWidth: 420 }
            }
            RowLayout {
                visible: sheet.stateLine.length > 0
                spacing: 6
                SymbolImage { symbol: "exclamationmark.triangle.fill"; size: Theme.calloutSize; color: Theme.orange }
                PlainLabel {
                    objectName: "stateLine"
                    text: sheet.stateLine
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.calloutSize
                    color: Theme.ink(Theme.orange)
                }
            }
            RowLayout {
                visible: sheet.protectedLine.length > 0
                spacing: 6
                SymbolImage { symbol: "lock.shield.fill"; size: Theme.calloutSize; color: Theme.red }
                PlainLabel {
                    objectName: "protectedLine"
                    text: sheet.protectedLine
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.calloutSize
                    color: Theme.ink(Theme.red)
                }
            }
            PlainLabel {
                objectName: "message"
                Layout.fillWidth: true
                visible: text.length > 0
                text: sheet.message
                wrapMode: Text.WordWrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.calloutSize
                color: Theme.secondary
            }
        }

        // The list
        ArcadeEmptyState {
            objectName: "emptyState"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: sheet.showsEmptyState
            headline: "Folder empty"
            message: "This folder is already empty, or Linux would not let Kestrova read it."
            symbol: "checkmark.seal"
            tint: Theme.green
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !sheet.showsEmptyState
            spacing: 0
            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                spacing: 8
                LayoutRepeater {
                    model: [["Rank", 116], ["Name", -1], ["Kind", 150], ["Size", 92], ["Modified", 92]]
                    PlainLabel {
                        id: heading
                        required property var modelData
                        text: heading.modelData[0]
                        Layout.preferredWidth: heading.modelData[1] > 0 ? heading.modelData[1] : -1
                        Layout.fillWidth: heading.modelData[1] < 0
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.captionSize
                        font.weight: Font.DemiBold
                        color: Theme.secondary
                    }
                }
            }
            ListView {
                id: table
                objectName: "table"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                model: sheet.rows
                delegate: Rectangle {
                    id: row
                    required property int index
                    required property string entryId
                    required property string name
                    required property int rank
                    required property string reason
                    required property bool isDirectory
                    required property string kindText
                    required property string sizeText
                    required property string modifiedText
                    required property bool selected
                    width: table.width
                    height: 28
                    color: row.selected ? Theme.alpha(Theme.accent, 0.22)
                                        : (row.index % 2 === 1 ? Theme.alpha(Theme.primary, 0.03) : "transparent")
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 16
                        anchors.rightMargin: 16
                        spacing: 8
                        Item {
                            Layout.preferredWidth: 116
                            implicitHeight: badge.implicitHeight
                            ReclaimRankBadge { id: badge; rank: row.rank; reason: row.reason }
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 6
                            SymbolImage {
                                symbol: row.isDirectory ? "folder.fill" : "doc"
                                size: Theme.bodySize
                                color: row.isDirectory ? Theme.blue : Theme.secondary
                            }
                            PlainLabel {
                                Layout.fillWidth: true
                                text: row.name
                                elide: Text.ElideMiddle
                                maximumLineCount: 1
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.bodySize
                                color: Theme.primary
                                HoverHandler { id: nameHover }
                                PlainToolTip { visible: nameHover.hovered; delay: 500; text: row.reason }
                            }
                        }
                        PlainLabel {
                            Layout.preferredWidth: 150
                            text: row.kindText
                            elide: Text.ElideRight
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.bodySize
                            color: Theme.secondary
                        }
                        PlainLabel {
                            Layout.preferredWidth: 92
                            text: row.sizeText
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.bodySize
                            color: Theme.primary
                        }
                        PlainLabel {
                            Layout.preferredWidth: 92
                            text: row.modifiedText
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.bodySize
                            color: Theme.primary
                        }
                    }
                    TapHandler {
                        acceptedButtons: Qt.LeftButton
                        onTapped: sheet.toggle(row.entryId)
                    }
                    TapHandler {
                        acceptedButtons: Qt.RightButton
                        onTapped: {
                            rowMenu.target = sheet.revealTargetFor(row.entryId)
                            rowMenu.popup()
                        }
                    }
                }
                Menu {
                    id: rowMenu
                    property string target: ""
                    MenuItem {
                        text: "Show in File Manager"
                        enabled: rowMenu.target.length > 0
                        onTriggered: sheet.revealEntry(rowMenu.target)
                    }
                }
            }
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.quaternary }

        // Footer
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            spacing: 12
            PlainLabel {
                Layout.fillWidth: true
                text: "Everything moves to the Trash. Nothing here is deleted outright."
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: Theme.fontFamily
                font.pixelSize: Theme.captionSize
                color: Theme.secondary
            }
            Button {
                objectName: "done"
                text: "Done"
                enabled: sheet.canDismiss
                onClicked: root.dismissed()
            }
            Button {
                id: trashButton
                objectName: "moveToTrash"
                text: "Move to Trash"
                enabled: sheet.canTrash
                readonly property color tint: sheet.warnsState ? Theme.orange : Theme.red
                palette.button: trashButton.enabled ? trashButton.tint : Theme.alpha(trashButton.tint, 0.35)
                palette.buttonText: "white"
                onClicked: confirm.open()
            }
        }
    }

    Shortcut {
        sequence: "Escape"
        enabled: sheet.canDismiss && !confirm.visible
        onActivated: root.dismissed()
    }
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: sheet.canTrash && !confirm.visible
        onActivated: confirm.open()
    }

    ReportsActionResult {
        anchors.fill: parent
        reported: sheet.lastResult
    }

    Dialog {
        id: confirm
        objectName: "confirm"
        anchors.centerIn: parent
        width: Math.min(root.width - 80, 460)
        modal: true
        title: sheet.confirmTitle
        contentItem: PlainLabel {
            objectName: "confirmMessage"
            text: sheet.confirmMessage
            wrapMode: Text.WordWrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.bodySize
            color: Theme.primary
        }
        footer: RowLayout {
            spacing: 8
            Item { Layout.fillWidth: true }
            Button {
                objectName: "confirmCancel"
                text: "Cancel"
                onClicked: confirm.close()
            }
            Button {
                objectName: "confirmAction"
                Layout.rightMargin: 12
                Layout.bottomMargin: 12
                text: sheet.confirmAction
                palette.button: trashButton.tint
                palette.buttonText: "white"
                onClicked: {
                    confirm.close()
                    sheet.confirmTrash()
                }
            }
        }
    }
}
