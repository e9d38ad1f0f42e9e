pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.Storage
import Kestrova.Cleanup

// A read-only look inside one cache item: its folders walked down and back along a breadcrumb, every row
// graded. It removes nothing.
Item {
    id: root
    property CacheCleanerModel cleaner
    readonly property CacheInspectorModel model: inspector
    signal dismissed()

    implicitWidth: 760
    implicitHeight: 520

    CacheInspectorModel { id: inspector; cleaner: root.cleaner }

    Rectangle { anchors.fill: parent; color: Theme.window }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 14
            spacing: 12
            SymbolImage {
                Layout.alignment: Qt.AlignTop
                symbol: inspector.itemIsFolder ? "folder.fill" : "doc.fill"
                size: Theme.title3Size
                color: Theme.blue
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                PlainLabel {
                    objectName: "itemName"
                    text: inspector.itemName
                    font.pixelSize: Theme.headlineSize
                    font.weight: Font.DemiBold
                }
                TextEdit {
                    Layout.fillWidth: true
                    text: inspector.itemPath
                    readOnly: true
                    selectByMouse: true
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.NoWrap
                    clip: true
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.captionSize
                    color: Theme.secondary
                }
            }
            ColumnLayout {
                Layout.alignment: Qt.AlignTop | Qt.AlignRight
                spacing: 4
                PlainLabel {
                    Layout.alignment: Qt.AlignRight
                    text: inspector.itemSize
                    font.pixelSize: Theme.headlineSize
                    font.weight: Font.DemiBold
                }
                ReclaimRankBadge { Layout.alignment: Qt.AlignRight; rank: inspector.itemRank; reason: inspector.itemReason }
                PlainLabel {
                    Layout.alignment: Qt.AlignRight
                    text: inspector.lastUsedText
                    font.pixelSize: Theme.captionSize
                    color: Theme.secondary
                }
            }
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.quaternary }

        RowLayout {
            objectName: "breadcrumb"
            Layout.fillWidth: true
            Layout.leftMargin: 14
            Layout.rightMargin: 14
            Layout.topMargin: 6
            Layout.bottomMargin: 6
            spacing: 6
            ToolButton {
                id: back
                objectName: "back"
                enabled: inspector.canGoBack
                contentItem: SymbolImage {
                    symbol: "chevron.left"
                    size: Theme.bodySize
                    color: back.enabled ? Theme.primary : Theme.tertiary
                }
                Accessible.name: "Back"
                onClicked: inspector.goBack()
                PlainToolTip { visible: back.hovered; delay: 500; text: "Back" }
            }
            ToolButton {
                objectName: "crumbRoot"
                text: inspector.itemName
                flat: true
                palette.buttonText: Theme.ink(Theme.accent)
                onClicked: inspector.goToRoot()
            }
            LayoutRepeater {
                model: inspector.crumbs
                RowLayout {
                    id: crumb
                    required property int index
                    required property string modelData
                    spacing: 6
                    SymbolImage { symbol: "chevron.right"; size: Theme.caption2Size; color: Theme.tertiary }
                    ToolButton {
                        text: crumb.modelData
                        flat: true
                        enabled: crumb.index < inspector.crumbs.length - 1
                        palette.buttonText: Theme.accent
                        onClicked: inspector.goTo(crumb.index)
                    }
                }
            }
            Item { Layout.fillWidth: true }
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.quaternary }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ColumnLayout {
                anchors.centerIn: parent
                visible: inspector.state === "loading"
                spacing: 8
                BusyIndicator { Layout.alignment: Qt.AlignHCenter; running: inspector.state === "loading" }
                PlainLabel { objectName: "loadingText"; text: inspector.loadingText; color: Theme.secondary }
            }

            ColumnLayout {
                anchors.centerIn: parent
                visible: inspector.state === "empty"
                spacing: 6
                SymbolImage {
                    Layout.alignment: Qt.AlignHCenter
                    symbol: inspector.emptySymbol
                    size: Theme.largeTitleSize
                    color: Theme.secondary
                }
                PlainLabel {
                    objectName: "emptyText"
                    Layout.alignment: Qt.AlignHCenter
                    text: inspector.emptyText
                    color: Theme.secondary
                }
                PlainLabel {
                    Layout.alignment: Qt.AlignHCenter
                    text: inspector.itemSize
                    font.pixelSize: Theme.calloutSize
                    color: Theme.secondary
                }
            }

            ColumnLayout {
                anchors.fill: parent
                visible: inspector.state === "listed"
                spacing: 0
                RowLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 14
                    Layout.rightMargin: 14
                    Layout.topMargin: 4
                    spacing: 8
                    LayoutRepeater {
                        model: [["Name", -1], ["Rank", 116], ["Kind", 150], ["Size", 84], ["Modified", 96]]
                        PlainLabel {
                            id: heading
                            required property var modelData
                            text: heading.modelData[0]
                            Layout.preferredWidth: heading.modelData[1] > 0 ? heading.modelData[1] : -1
                            Layout.fillWidth: heading.modelData[1] < 0
                            font.pixelSize: Theme.captionSize
                            font.weight: Font.DemiBold
                            color: Theme.secondary
                        }
                    }
                }
                ListView {
                    id: table
                    objectName: "entries"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    model: inspector.rows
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
                        width: ListView.view.width
                        height: 28
                        color: row.selected ? Theme.alpha(Theme.accent, 0.22)
                                            : (row.index % 2 === 1 ? Theme.alpha(Theme.primary, 0.03) : "transparent")
                        RowLayout {
                            anchors.fill: parent
                            anchors.leftMargin: 14
                            anchors.rightMargin: 14
                            spacing: 8
                            RowLayout {
                                Layout.fillWidth: true
                                spacing: 6
                                SymbolImage {
                                    symbol: row.isDirectory ? "folder.fill" : "doc"
                                    color: row.isDirectory ? Theme.blue : Theme.secondary
                                }
                                PlainLabel {
                                    Layout.fillWidth: true
                                    text: row.name
                                    elide: Text.ElideMiddle
                                    maximumLineCount: 1
                                }
                            }
                            Item {
                                Layout.preferredWidth: 116
                                implicitHeight: badge.implicitHeight
                                ReclaimRankBadge { id: badge; rank: row.rank; reason: row.reason }
                            }
                            PlainLabel { Layout.preferredWidth: 150; text: row.kindText; color: Theme.secondary }
                            PlainLabel { Layout.preferredWidth: 84; text: row.sizeText }
                            PlainLabel { Layout.preferredWidth: 96; text: row.modifiedText; color: Theme.secondary }
                        }
                        MouseArea {
                            anchors.fill: parent
                            acceptedButtons: Qt.LeftButton | Qt.RightButton
                            onClicked: (mouse) => {
                                if (mouse.button === Qt.RightButton) {
                                    entryMenu.target = inspector.targetFor(inspector.gestureIds(row.entryId))
                                    if (entryMenu.target !== "") entryMenu.popup()
                                } else {
                                    inspector.toggle(row.entryId)
                                }
                            }
                            onDoubleClicked: inspector.activate(inspector.gestureIds(row.entryId))
                        }
                    }
                    Menu {
                        id: entryMenu
                        property string target: ""
                        MenuItem {
                            text: "Open Folder"
                            visible: inspector.isFolder(entryMenu.target)
                            height: visible ? implicitHeight : 0
                            onTriggered: inspector.openFolder(entryMenu.target)
                        }
                        MenuItem { text: "Show in File Manager"; onTriggered: inspector.reveal(entryMenu.target) }
                    }
                }
            }
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.quaternary }

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 14
            spacing: 12
            PlainLabel {
                objectName: "footerText"
                visible: inspector.footerText !== ""
                text: inspector.footerText
                font.pixelSize: Theme.calloutSize
                color: Theme.secondary
            }
            Item { Layout.fillWidth: true }
            Button { objectName: "revealCurrent"; text: "Show in File Manager"; onClicked: inspector.revealCurrent() }
            Button {
                objectName: "done"
                text: "Done"
                highlighted: true
                onClicked: root.dismissed()
            }
        }
    }

    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: root.visible
        onActivated: root.dismissed()
    }
}
