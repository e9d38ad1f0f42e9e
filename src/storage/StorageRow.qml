pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.Storage

// One catalogued location: its category, label and grade, its size (or its change and size), the
// action its reclaim method calls for, the reveal button, and the reason beneath. Labels, paths,
// reasons and commands are plain text.
ColumnLayout {
    id: root
    property var row: ({})
    property StorageViewModel page: null
    readonly property bool showsSize: root.row.showsSize === true
    spacing: 3

    RowLayout {
        Layout.fillWidth: true
        spacing: 8

        Item {
            implicitWidth: 16
            implicitHeight: Theme.captionSize + 2
            SymbolImage {
                anchors.centerIn: parent
                symbol: root.row.categorySymbol ?? "folder"
                size: Theme.captionSize
                color: Theme.secondary
            }
        }
        PlainLabel {
            objectName: "rowLabel"
            text: root.row.label ?? ""
            elide: Text.ElideRight
            Layout.maximumWidth: 260
            font.family: Theme.fontFamily
            font.pixelSize: Theme.calloutSize
            color: Theme.primary
        }
        ReclaimRankBadge {
            rank: root.row.rank ?? 0
            reason: root.row.reason ?? ""
        }
        Item { Layout.fillWidth: true }

        PlainLabel {
            visible: root.showsSize
            objectName: "rowSize"
            text: root.row.sizeText ?? ""
            font.family: Theme.fontFamily
            font.pixelSize: Theme.calloutSize
            font.weight: Font.Medium
            color: Theme.primary
        }
        PlainLabel {
            visible: !root.showsSize
            objectName: "rowDelta"
            text: root.row.deltaText ?? ""
            font.family: Theme.fontFamily
            font.pixelSize: Theme.calloutSize
            font.weight: Font.DemiBold
            color: Theme.ink(root.row.grew === true ? Theme.orange : Theme.green)
        }
        PlainLabel {
            visible: !root.showsSize
            text: root.row.sizeText ?? ""
            font.family: Theme.fontFamily
            font.pixelSize: Theme.captionSize
            color: Theme.secondary
        }

        Button {
            id: action
            objectName: "rowAction"
            visible: (root.row.actionKind ?? "") !== ""
            readonly property bool isCommand: root.row.actionKind === "command"
            font.pixelSize: Theme.captionSize
            font.family: action.isCommand ? "monospace" : Theme.fontFamily
            padding: 4
            leftPadding: 8
            rightPadding: 8
            contentItem: RowLayout {
                spacing: 4
                SymbolImage {
                    visible: action.isCommand
                    symbol: root.row.copied === true ? "checkmark" : "doc.on.doc"
                    size: Theme.captionSize
                    color: Theme.secondary
                }
                PlainLabel {
                    text: root.row.actionLabel ?? ""
                    font: action.font
                    color: Theme.primary
                    elide: Text.ElideMiddle
                    Layout.maximumWidth: 260
                }
            }
            onClicked: {
                if (!root.page) return
                const path = root.row.path
                switch (root.row.actionKind) {
                case "review": root.page.reviewAndReclaim(path); break
                case "cacheCleaner": root.page.openCacheCleaner(); break
                case "reveal": root.page.reveal(path); break
                case "command": root.page.copyCommand(root.row.command); break
                }
            }
            PlainToolTip {
                visible: action.hovered && (root.row.actionHelp ?? "") !== ""
                text: root.row.actionHelp ?? ""
                delay: 500
            }
        }

        ToolButton {
            id: reveal
            objectName: "rowReveal"
            padding: 2
            contentItem: SymbolImage {
                symbol: "arrow.up.forward.app"
                size: Theme.calloutSize
                color: Theme.secondary
            }
            background: null
            Accessible.name: root.row.revealName ?? ""
            onClicked: if (root.page) root.page.reveal(root.row.path)
            PlainToolTip {
                visible: reveal.hovered
                text: root.row.revealHelp ?? ""
                delay: 500
            }
        }
    }

    PlainLabel {
        Layout.fillWidth: true
        Layout.leftMargin: 24
        text: root.row.reason ?? ""
        wrapMode: Text.Wrap
        font.family: Theme.fontFamily
        font.pixelSize: Theme.caption2Size
        color: Theme.secondary
    }
}
