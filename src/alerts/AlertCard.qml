pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI

// One alert: expanded, a card with its symbol, title, message, suggestion and remedy; collapsed, a pill
// with the symbol and title. The model decides which; the card asks it to change.
Item {
    id: root
    required property string title
    required property string message
    required property string suggestion
    required property string actionLabel
    required property bool hasAction
    required property bool critical
    required property string symbol
    required property bool expanded
    property real cardWidth: 330

    signal actionRequested()
    signal snoozeRequested()
    signal expandRequested(bool open)

    readonly property color tint: critical ? Theme.red : Theme.orange
    objectName: "alertCard"
    width: expanded ? cardWidth : pill.implicitWidth
    height: expanded ? card.implicitHeight : pill.implicitHeight
    Behavior on height {
        enabled: !Motion.still
        NumberAnimation { duration: 200; easing.type: Easing.InOutQuad }
    }

    // Expanded.
    Item {
        id: card
        objectName: "expandedCard"
        width: root.cardWidth
        implicitHeight: body.implicitHeight + 24
        visible: root.expanded
        opacity: root.expanded ? 1 : 0
        Behavior on opacity {
            enabled: !Motion.still
            NumberAnimation { duration: 200; easing.type: Easing.InOutQuad }
        }

        // The shadow: black at 0.18, soft, 4 points down.
        Repeater {
            model: 3
            Rectangle {
                required property int index
                x: -index * 2
                y: 4 - index * 2
                width: card.width + index * 4
                height: card.height + index * 4
                radius: 12 + index * 2
                color: Qt.rgba(0, 0, 0, 0.18 / 4)
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: 12
            color: Theme.secondaryBackground
            border.width: 1
            border.color: Theme.alpha(Theme.primary, 0.08)
        }
        // A click on the card stays on the card, never reaching the section under it.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
        }
        Rectangle {
            objectName: "accentBar"
            x: 2
            y: 10
            width: 3
            height: parent.height - 20
            radius: 1.5
            color: root.tint
        }

        ColumnLayout {
            id: body
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 6

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Rectangle {
                    implicitWidth: 22
                    implicitHeight: 22
                    radius: 11
                    color: Theme.alpha(root.tint, 0.15)
                    SymbolImage {
                        anchors.centerIn: parent
                        symbol: root.symbol
                        color: root.tint
                        size: Theme.captionSize + 2
                    }
                }
                PlainLabel {
                    objectName: "alertTitle"
                    Layout.fillWidth: true
                    text: root.title
                    elide: Text.ElideRight
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.subheadlineSize + 1
                    font.weight: Font.DemiBold
                    color: Theme.primary
                }
                HeaderButton {
                    objectName: "collapseButton"
                    symbol: "chevron.down"
                    label: "Collapse this alert"
                    help: "Collapse"
                    onClicked: root.expandRequested(false)
                }
                HeaderButton {
                    objectName: "hideButton"
                    symbol: "xmark"
                    label: "Hide this alert for 15 minutes"
                    help: "Hide for 15 minutes"
                    onClicked: root.snoozeRequested()
                }
            }
            PlainLabel {
                objectName: "alertMessage"
                Layout.fillWidth: true
                text: root.message
                wrapMode: Text.WordWrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.captionSize
                color: Theme.secondary
            }
            PlainLabel {
                objectName: "alertSuggestion"
                Layout.fillWidth: true
                text: root.suggestion
                wrapMode: Text.WordWrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.captionSize
                color: Theme.primary
            }
            Button {
                id: action
                objectName: "actionButton"
                visible: root.hasAction
                Layout.topMargin: 2
                padding: 4
                leftPadding: 10
                rightPadding: 10
                contentItem: PlainLabel {
                    text: root.actionLabel
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.captionSize
                    font.weight: Font.DemiBold
                    color: "white"
                }
                background: Rectangle {
                    radius: 5
                    color: action.down ? Qt.darker(root.tint, 1.15) : root.tint
                }
                Accessible.name: root.actionLabel
                onClicked: root.actionRequested()
            }
        }
    }

    // Collapsed: a pill that opens the card again.
    Button {
        id: pill
        objectName: "collapsedPill"
        anchors.right: parent.right
        visible: !root.expanded
        padding: 0
        topPadding: 7
        bottomPadding: 7
        leftPadding: 12
        rightPadding: 12
        Accessible.name: root.title + ". Show details"
        ToolTip.text: "Show this alert"
        ToolTip.visible: hovered
        onClicked: root.expandRequested(true)
        contentItem: RowLayout {
            spacing: 8
            SymbolImage {
                symbol: root.symbol
                color: root.tint
                size: Theme.captionSize + 2
            }
            PlainLabel {
                text: root.title
                maximumLineCount: 1
                elide: Text.ElideRight
                Layout.maximumWidth: root.cardWidth - 80
                font.family: Theme.fontFamily
                font.pixelSize: Theme.captionSize
                font.weight: Font.DemiBold
                color: Theme.primary
            }
            SymbolImage {
                symbol: "chevron.up"
                color: Theme.secondary
                size: Theme.caption2Size
            }
        }
        background: Item {
            Rectangle {
                x: 0
                y: 2
                width: parent.width
                height: parent.height
                radius: height / 2
                color: Qt.rgba(0, 0, 0, 0.15 / 2)
            }
            Rectangle {
                anchors.fill: parent
                radius: height / 2
                color: Theme.secondaryBackground
                border.width: 1
                border.color: Theme.alpha(root.tint, 0.45)
            }
        }
    }

    component HeaderButton: Button {
        id: headerButton
        property string symbol
        property string label
        property string help
        flat: true
        padding: 2
        Accessible.name: label
        ToolTip.text: help
        ToolTip.visible: hovered
        contentItem: SymbolImage {
            symbol: headerButton.symbol
            color: Theme.secondary
            size: Theme.caption2Size
        }
        background: Item {}
    }
}
