pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kestrova.UI

// One computer of the fleet: who it is, how reachable, its last readings and its services. Every text and
// value comes built from the card map (FleetTexts); peer text is shown as plain text.
Item {
    id: card
    required property var member

    readonly property bool live: card.member.state === "live"
    readonly property color stateColour: card.member.state === "live" ? Theme.green
                                         : card.member.state === "stale" ? Theme.orange : Theme.blue

    function tint(name: string): color {
        switch (name) {
        case "orange": return Theme.orange
        case "yellow": return Theme.yellow
        case "red": return Theme.red
        case "teal": return Theme.teal
        default: return Theme.blue
        }
    }

    implicitWidth: 340
    implicitHeight: column.implicitHeight + 24
    // A peer's long figures are cut inside the card, never drawn over its neighbour.
    clip: true

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: Qt.rgba(Theme.quaternary.r, Theme.quaternary.g, Theme.quaternary.b, Theme.quaternary.a * 0.4)
        border.width: 1
        border.color: card.live ? Qt.rgba(Theme.green.r, Theme.green.g, Theme.green.b, 0.35) : "transparent"
    }

    ColumnLayout {
        id: column
        objectName: "memberContent"
        x: 12
        y: 12
        width: card.width - 24
        spacing: 8

        RowLayout {
            spacing: 8
            Layout.fillWidth: true
            SymbolImage {
                symbol: card.member.laptop ? "laptopcomputer" : "desktopcomputer"
                color: card.live ? Theme.green : Theme.secondary
                size: Theme.title3Size
            }
            ColumnLayout {
                spacing: 1
                Layout.fillWidth: true
                PlainLabel {
                    objectName: "memberName"
                    text: card.member.name
                    font.weight: Font.Medium
                    color: Theme.primary
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Layout.fillWidth: true
                }
                PlainLabel {
                    objectName: "memberSubtitle"
                    text: card.member.subtitle
                    font.pixelSize: Theme.captionSize
                    color: Theme.secondary
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Layout.fillWidth: true
                }
            }
            Rectangle {
                radius: 4
                color: Qt.rgba(card.stateColour.r, card.stateColour.g, card.stateColour.b, 0.15)
                implicitWidth: pill.implicitWidth + 12
                implicitHeight: pill.implicitHeight + 4
                PlainLabel {
                    id: pill
                    objectName: "memberState"
                    anchors.centerIn: parent
                    text: card.member.stateLabel
                    font.pixelSize: Theme.caption2Size
                    font.weight: Font.Medium
                    color: card.stateColour
                }
            }
        }

        ArcadeEmptyState {
            visible: !card.member.reporting
            headline: "Not reporting"
            message: "No live metrics — this computer isn't running Kestrova, or isn't paired."
            symbol: "wifi.slash"
            tint: Theme.teal
            Layout.fillWidth: true
            Layout.preferredHeight: visible ? implicitHeight : 0
        }

        ColumnLayout {
            visible: card.member.reporting
            spacing: 6
            Layout.fillWidth: true
            LayoutRepeater {
                model: KeyedListModel { values: card.member.bars ?? [] }
                delegate: ColumnLayout {
                    id: barItem
                    required property var modelData
                    spacing: 2
                    Layout.fillWidth: true
                    RowLayout {
                        Layout.fillWidth: true
                        PlainLabel { text: barItem.modelData.title; font.pixelSize: Theme.captionSize; color: Theme.primary }
                        // A peer's figures can be any length: the value takes what the row has left and ends in "…".
                        PlainLabel {
                            text: barItem.modelData.value
                            font.pixelSize: Theme.captionSize
                            color: Theme.secondary
                            horizontalAlignment: Text.AlignRight
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            Layout.fillWidth: true
                        }
                    }
                    MeterBar {
                        fraction: barItem.modelData.fraction
                        tint: card.tint(barItem.modelData.tint)
                        Layout.fillWidth: true
                    }
                }
            }
            RowLayout {
                id: ratesRow
                // The rates share the row: each label gets at most an equal part of it (and 110), so four
                // long texts elide instead of pushing the row past the card.
                readonly property real share: (ratesRow.width - ratesRow.spacing * Math.max(0, (card.member.rates ?? []).length - 1))
                                              / Math.max(1, (card.member.rates ?? []).length) - Theme.captionSize - 3
                spacing: 10
                Layout.fillWidth: true
                LayoutRepeater {
                    model: KeyedListModel { values: card.member.rates ?? [] }
                    delegate: RowLayout {
                        id: rateItem
                        required property var modelData
                        spacing: 3
                        SymbolImage { symbol: rateItem.modelData.symbol; color: Theme.secondary; size: Theme.captionSize }
                        PlainLabel {
                            text: rateItem.modelData.text
                            font.pixelSize: Theme.captionSize
                            color: Theme.secondary
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            Layout.maximumWidth: Math.max(16, Math.min(110, ratesRow.share))
                        }
                    }
                }
                Item { Layout.fillWidth: true }
            }
            PlainLabel {
                objectName: "memberSummary"
                text: card.member.summary ?? ""
                font.pixelSize: Theme.caption2Size
                color: Theme.tertiary
                Layout.fillWidth: true
                elide: Text.ElideRight
            }
        }

        PlainLabel {
            objectName: "memberServices"
            visible: card.member.services !== ""
            text: card.member.services
            font.pixelSize: Theme.caption2Size
            color: Theme.tertiary
            Layout.fillWidth: true
            wrapMode: Text.Wrap
        }
    }
}
