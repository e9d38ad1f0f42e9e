pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.Cleanup
import Kestrova.Onboarding

// The one safe offer of a first run: the caches that rebuild themselves, moved to the Trash through the
// cache manager. Every way out ends in `done`; "Show me the list" says `showList` after it.
ColumnLayout {
    id: card
    property CacheManager cache
    signal done()
    signal showList()
    readonly property GuidedPassFlow flow: passFlow

    spacing: 22

    GuidedPassFlow { id: passFlow }
    // The card is on screen once built: the offer is made and, with nothing known, the one scan starts.
    Component.onCompleted: passFlow.cache = card.cache

    component PointRow: RowLayout {
        id: point
        property string symbol
        property string text
        spacing: 8
        Layout.fillWidth: true
        SymbolImage {
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 2
            Layout.preferredWidth: 14
            Layout.preferredHeight: 14
            size: Theme.captionSize + 2
            symbol: point.symbol
            color: Theme.secondary
        }
        PlainLabel {
            Layout.fillWidth: true
            Layout.minimumWidth: 220
            text: point.text
            wrapMode: Text.Wrap
            font.pixelSize: Theme.captionSize
            color: Theme.secondary
        }
    }

    ColumnLayout {
        spacing: 8
        ArcadeLabel { text: "One safe thing, then you're in"; size: 11 }
        PlainLabel {
            text: "A first clean"
            font.pixelSize: Theme.largeTitleSize
            font.weight: Font.DemiBold
            color: Theme.primary
        }
        PlainLabel {
            Layout.minimumWidth: 260
            Layout.maximumWidth: 640
            Layout.fillWidth: true
            text: "Kestrova will only ever offer you the safest kind of clean here. Everything else is in the app, "
                + "where you can look at it item by item."
            wrapMode: Text.Wrap
            font.pixelSize: Theme.calloutSize
            color: Theme.secondary
        }
    }

    ArcadePanel {
        id: panel
        objectName: "guidedPassPanel"
        Layout.fillWidth: true
        tint: Theme.green
        padding: 14
        prominent: false
        readonly property string state: passFlow.state

        ColumnLayout {
            width: panel.width - 28
            spacing: 12

            RowLayout {
                visible: panel.state === "looking"
                spacing: 10
                ScanIndicator {
                    Layout.preferredWidth: 200
                    progress: card.cache ? card.cache.scanProgress : null
                    label: "Looking for safe wins"
                    barHeight: 6
                    tint: Theme.cyan
                }
            }

            ColumnLayout {
                visible: panel.state === "nothing"
                spacing: 6
                PlainLabel {
                    Layout.fillWidth: true
                    Layout.minimumWidth: 240
                    text: "Nothing to clear — this computer has no caches worth removing right now."
                    wrapMode: Text.Wrap
                    font.pixelSize: Theme.calloutSize
                    color: Theme.primary
                }
                Button {
                    objectName: "nothingDone"
                    text: "Done"
                    highlighted: true
                    onClicked: card.done()
                }
            }

            ColumnLayout {
                visible: panel.state === "offer"
                spacing: 10
                PlainLabel {
                    objectName: "offerText"
                    Layout.fillWidth: true
                    Layout.minimumWidth: 240
                    text: passFlow.offerText
                    wrapMode: Text.Wrap
                    font.pixelSize: Theme.calloutSize
                    color: Theme.primary
                }
                PointRow {
                    symbol: "lock.shield.fill"
                    text: "Only things that rebuild themselves. Nothing that holds your settings, logins or files is included."
                }
                PointRow { symbol: "arrow.uturn.backward"; text: "Everything goes to the Trash, so you can put it back." }
                PointRow {
                    visible: passFlow.heldBackText !== ""
                    symbol: "hand.raised.fill"
                    text: passFlow.heldBackText
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 10
                    Button {
                        objectName: "moveButton"
                        enabled: !passFlow.working
                        text: passFlow.working ? "" : passFlow.moveLabel
                        palette.button: Theme.green
                        palette.buttonText: "white"
                        BusyIndicator {
                            anchors.centerIn: parent
                            width: 16; height: 16
                            visible: passFlow.working
                            running: visible
                        }
                        onClicked: passFlow.move()
                    }
                    Button {
                        text: "Show me the list"
                        enabled: !passFlow.working
                        onClicked: card.showList()
                    }
                    Item { Layout.fillWidth: true }
                    Button {
                        text: "Not now"
                        flat: true
                        enabled: !passFlow.working
                        onClicked: card.done()
                    }
                }
            }

            ColumnLayout {
                visible: panel.state === "done"
                spacing: 10
                PlainLabel {
                    objectName: "doneText"
                    Layout.fillWidth: true
                    Layout.minimumWidth: 240
                    text: passFlow.doneText
                    wrapMode: Text.Wrap
                    font.pixelSize: Theme.calloutSize
                    color: Theme.primary
                }
                Button {
                    text: "Done"
                    highlighted: true
                    onClicked: card.done()
                }
            }
        }
    }

    // Return is the default action of the state shown.
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: panel.state === "done" || panel.state === "nothing"
        onActivated: card.done()
    }
}
