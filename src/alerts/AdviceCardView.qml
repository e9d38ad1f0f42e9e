pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.Storage
import Kestrova.Alerts

// One advice: its title row with grade and impact, the explanation, its rows (three until expanded) and
// its buttons. Every button reports its advice, row and label; the section carries the action out.
Rectangle {
    id: card
    required property var advice
    signal performed(string adviceId, string rowId, string label)

    readonly property var rowList: card.advice.rows
    implicitHeight: column.implicitHeight + 24
    radius: 10
    color: Theme.alpha(Theme.quaternary, 0.2)

    AdviceRowsModel {
        id: rows
        objectName: "rowsModel"
        total: card.rowList.length
    }

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 12
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            SymbolImage {
                Layout.preferredWidth: 20
                symbol: card.advice.icon
                color: Theme.accent
            }
            PlainLabel {
                objectName: "title"
                text: card.advice.title
                font.pixelSize: Theme.subheadlineSize
                font.weight: Font.DemiBold
                color: Theme.primary
            }
            ReclaimRankBadge {
                visible: card.advice.hasVerdict
                rank: card.advice.verdictRank
                reason: card.advice.verdictReason
            }
            Item { Layout.fillWidth: true }
            Rectangle {
                objectName: "impactChip"
                visible: card.advice.impactText !== ""
                implicitWidth: impact.implicitWidth + 14
                implicitHeight: impact.implicitHeight + 4
                radius: height / 2
                color: Theme.alpha(Theme.accent, 0.15)
                PlainLabel {
                    id: impact
                    objectName: "impactText"
                    anchors.centerIn: parent
                    text: card.advice.impactText
                    font.pixelSize: Theme.caption2Size
                    font.weight: Font.DemiBold
                    font.family: Theme.fontFamily
                    color: Theme.primary
                }
            }
        }

        PlainLabel {
            Layout.fillWidth: true
            text: card.advice.detail
            wrapMode: Text.WordWrap
            font.pixelSize: Theme.captionSize
            color: Theme.secondary
        }

        ColumnLayout {
            visible: rows.total > 0
            Layout.fillWidth: true
            Layout.leftMargin: 28
            spacing: 0
            LayoutRepeater {
                objectName: "rowRepeater"
                model: rows.shownCount
                delegate: ColumnLayout {
                    id: rowItem
                    required property int index
                    readonly property var row: card.rowList[rowItem.index]
                    Layout.fillWidth: true
                    spacing: 0
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.topMargin: 5
                        Layout.bottomMargin: 5
                        spacing: 8
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 1
                            PlainLabel {
                                objectName: "rowTitle"
                                Layout.fillWidth: true
                                text: rowItem.row.title
                                maximumLineCount: 1
                                elide: Text.ElideRight
                                font.pixelSize: Theme.captionSize
                                color: Theme.primary
                            }
                            PlainLabel {
                                visible: rowItem.row.subtitle !== ""
                                Layout.fillWidth: true
                                text: rowItem.row.subtitle
                                elide: Text.ElideRight
                                font.pixelSize: Theme.caption2Size
                                color: Theme.tertiary
                            }
                        }
                        ReclaimRankBadge {
                            visible: rowItem.row.hasVerdict
                            rank: rowItem.row.verdictRank
                            reason: rowItem.row.verdictReason
                            compact: true
                        }
                        PlainLabel {
                            visible: rowItem.row.bytesText !== ""
                            text: rowItem.row.bytesText
                            font.pixelSize: Theme.captionSize
                            font.family: Theme.fontFamily
                            color: Theme.secondary
                        }
                        LayoutRepeater {
                            model: rowItem.row.buttons
                            delegate: Button {
                                id: rowButton
                                objectName: "rowButton"
                                required property var modelData
                                text: rowButton.modelData.label
                                font.pixelSize: Theme.caption2Size
                                padding: 3
                                onClicked: card.performed(card.advice.id, rowItem.row.id, rowButton.modelData.label)
                            }
                        }
                    }
                    Rectangle {
                        objectName: "rowDivider"
                        visible: rowItem.index < rows.shownCount - 1
                        Layout.fillWidth: true
                        implicitHeight: 1
                        color: Theme.alpha(Theme.primary, 0.1)
                    }
                }
            }
            Button {
                id: toggle
                objectName: "rowsToggle"
                visible: rows.showsToggle
                Layout.topMargin: 6
                flat: true
                padding: 0
                text: rows.toggleText
                font.pixelSize: Theme.caption2Size
                // A flat button draws its text in the window-text role.
                palette.windowText: Theme.accent
                palette.buttonText: Theme.accent
                onClicked: rows.toggle()
            }
        }

        RowLayout {
            visible: card.advice.buttons.length > 0
            spacing: 8
            LayoutRepeater {
                model: card.advice.buttons
                delegate: Button {
                    id: cardButton
                    objectName: "cardButton"
                    required property var modelData
                    text: cardButton.modelData.label
                    font.pixelSize: Theme.captionSize
                    onClicked: card.performed(card.advice.id, "", cardButton.modelData.label)
                }
            }
        }
    }
}
