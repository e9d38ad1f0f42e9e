import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.Storage

// The Storage section: free space in its two senses with its history, the locations to reclaim, what
// changed over a window of days, and where the space went. Every figure is the ledger's; the page asks
// for a measurement when one is due each time it comes into view, and deletes nothing itself.
// (No bound components here: the cards' headers load the accessories declared below.)
Item {
    id: root
    property StorageLedger ledger: null
    property StorageReclaimer reclaimer: null
    property Navigation appState: null
    readonly property StorageViewModel model: storage

    StorageViewModel {
        id: storage
        ledger: root.ledger
        reclaimer: root.reclaimer
        appState: root.appState
    }

    Component.onCompleted: storage.measureIfDue()

    ScrollView {
        id: scroll
        objectName: "storageScroll"
        anchors.fill: parent
        contentWidth: availableWidth
        clip: true
        ScrollBar.vertical.policy: ScrollBar.AlwaysOn

        ColumnLayout {
            width: scroll.availableWidth
            spacing: 18

            // Free space
            ColumnLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                Layout.topMargin: 20
                spacing: 12

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    MetricTile {
                        objectName: "freeSpaceTile"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        title: "Free Space"
                        value: storage.freeValue
                        detail: storage.freeDetail
                        symbol: "internaldrive"
                        tint: storage.freeTint
                        fraction: storage.freeFraction
                    }
                    MetricTile {
                        objectName: "purgeableTile"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        title: "Purgeable"
                        value: storage.purgeableValue
                        detail: storage.purgeableDetail
                        symbol: "wand.and.stars"
                        tint: Theme.indigo
                    }
                    MetricTile {
                        objectName: "rebuildableTile"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        title: "Rebuilds Itself"
                        value: storage.rebuildableValue
                        detail: storage.rebuildableDetail
                        symbol: "arrow.triangle.2.circlepath"
                        tint: storage.rebuildableTinted ? Theme.green : Theme.secondary
                    }
                }

                Rectangle {
                    objectName: "twoNumbersNote"
                    visible: storage.showsNote
                    Layout.fillWidth: true
                    // Plain positioning: the wrapped text's height follows the width it is given.
                    implicitHeight: noteBody.y + noteBody.implicitHeight + 10
                    radius: 8
                    color: "transparent"
                    // The quaternary fill at 0.4 of its own strength, under the text rather than through it.
                    Rectangle {
                        anchors.fill: parent
                        radius: 8
                        color: Theme.quaternary
                        opacity: 0.4
                    }
                    SymbolImage {
                        x: 10
                        y: 11
                        symbol: "info.circle"
                        size: Theme.captionSize
                        color: Theme.secondary
                    }
                    PlainLabel {
                        id: noteTitle
                        x: 30
                        y: 10
                        width: Math.max(260, parent.width - 40)
                        text: "Free space is two different numbers"
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.captionSize
                        font.weight: Font.DemiBold
                        color: Theme.primary
                    }
                    // Our own sentence with byte figures in it: its code and bold marks render.
                    Text {
                        id: noteBody
                        x: 30
                        y: noteTitle.y + noteTitle.height + 2
                        width: Math.max(260, parent.width - 40)
                        text: storage.noteText
                        textFormat: Text.MarkdownText
                        wrapMode: Text.Wrap
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.captionSize
                        color: Theme.secondary
                    }
                }

                CardBackground {
                    objectName: "freeSpaceChart"
                    visible: storage.showsChart
                    Layout.fillWidth: true
                    ColumnLayout {
                        width: parent ? parent.width : 0
                        spacing: 4
                        CardLabel {
                            text: storage.chartLabel
                            symbol: "chart.xyaxis.line"
                        }
                        TrendChart {
                            Layout.fillWidth: true
                            Layout.preferredHeight: 70
                            values: storage.chartValues
                            color: Theme.orange
                            minValue: storage.chartMin
                            maxValue: storage.chartMax
                            showAxes: false
                        }
                    }
                }
            }

            // Reclaim Space
            SectionCard {
                objectName: "reclaimCard"
                visible: storage.showsReclaimCard
                Layout.fillWidth: true
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                title: "Reclaim Space"
                symbol: "arrow.triangle.2.circlepath"
                accessory: Component { ReclaimRankLegend {} }

                LayoutRepeater {
                    model: storage.reclaimRows
                    delegate: StorageRow {
                        required property var modelData
                        Layout.fillWidth: true
                        row: modelData
                        // A delegate of this unbound file (the cards' accessories are loaded components) reaches the page model by id.
                        page: storage // qmllint disable unqualified
                    }
                }
                Rectangle {
                    visible: storage.showsReclaimDivider
                    Layout.fillWidth: true
                    implicitHeight: 1
                    color: Theme.quaternary
                }
                LayoutRepeater {
                    model: storage.handOffRows
                    delegate: StorageRow {
                        required property var modelData
                        Layout.fillWidth: true
                        row: modelData
                        // A delegate of this unbound file (the cards' accessories are loaded components) reaches the page model by id.
                        page: storage // qmllint disable unqualified
                    }
                }
                PlainLabel {
                    Layout.fillWidth: true
                    text: "Everything Kestrova removes goes to the Trash, so you can put it back until you empty it. Folders it will not empty are handed to whoever owns them."
                    wrapMode: Text.Wrap
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.captionSize
                    color: Theme.secondary
                }
            }

            // What Changed
            SectionCard {
                objectName: "changesCard"
                Layout.fillWidth: true
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                title: "What Changed"
                symbol: "chart.line.uptrend.xyaxis"
                accessory: Component {
                    Row {
                        objectName: "windowPicker"
                        width: 170
                        Repeater {
                            model: [{ days: 1, title: "24h" }, { days: 7, title: "7d" }, { days: 30, title: "30d" }]
                            delegate: Button {
                                id: segment
                                required property var modelData
                                width: 170 / 3
                                text: segment.modelData.title
                                font.pixelSize: Theme.captionSize
                                checkable: true
                                // The header's Loader builds this row outside the page's scope, which the linter cannot follow.
                                checked: storage.window === segment.modelData.days // qmllint disable unqualified
                                onClicked: storage.window = segment.modelData.days // qmllint disable unqualified
                            }
                        }
                    }
                }

                RowLayout {
                    visible: storage.changesState === "measuring"
                    spacing: 6
                    SymbolImage { symbol: "hourglass"; size: Theme.calloutSize; color: Theme.secondary }
                    PlainLabel {
                        text: "Measuring for the first time…"
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.calloutSize
                        color: Theme.secondary
                    }
                }

                ColumnLayout {
                    objectName: "noHistoryNote"
                    visible: storage.changesState === "noHistory"
                    Layout.fillWidth: true
                    spacing: 4
                    ArcadeLabel { text: "Not enough history yet"; size: 10 }
                    PlainLabel {
                        Layout.fillWidth: true
                        text: "Kestrova measures every six hours and keeps the results. Once there are two measurements, this shows exactly which folders grew between them — the thing you cannot reconstruct after the space has already gone."
                        wrapMode: Text.Wrap
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.captionSize
                        color: Theme.secondary
                    }
                }

                ColumnLayout {
                    objectName: "comparison"
                    visible: storage.changesState === "comparison"
                    Layout.fillWidth: true
                    spacing: 10

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        SymbolImage {
                            symbol: storage.freeSpaceFell ? "arrow.down.circle.fill" : "arrow.up.circle.fill"
                            size: Theme.title3Size
                            color: storage.freeSpaceFell ? Theme.orange : Theme.green
                        }
                        ColumnLayout {
                            spacing: 1
                            PlainLabel {
                                objectName: "changeSummary"
                                text: storage.summaryText
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.calloutSize
                                font.weight: Font.DemiBold
                                color: Theme.primary
                            }
                            PlainLabel {
                                text: storage.betweenText
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.captionSize
                                color: Theme.secondary
                            }
                        }
                        Item { Layout.fillWidth: true }
                    }

                    LayoutRepeater {
                        model: storage.changeRows
                        delegate: StorageRow {
                            required property var modelData
                            Layout.fillWidth: true
                            row: modelData
                            // A delegate of this unbound file (the cards' accessories are loaded components) reaches the page model by id.
                        page: storage // qmllint disable unqualified
                        }
                    }
                    ArcadeEmptyState {
                        visible: storage.showsNoChange
                        Layout.fillWidth: true
                        headline: "No change"
                        message: "No location moved by more than 100 MB over this window."
                        symbol: "equal.circle"
                        tint: Theme.indigo
                    }

                    Rectangle {
                        visible: storage.showsUnexplained
                        Layout.fillWidth: true
                        implicitHeight: 1
                        color: Theme.quaternary
                    }
                    RowLayout {
                        objectName: "unexplainedNote"
                        visible: storage.showsUnexplained
                        Layout.fillWidth: true
                        spacing: 8
                        SymbolImage {
                            Layout.alignment: Qt.AlignTop
                            symbol: "questionmark.circle"
                            size: Theme.captionSize
                            color: Theme.secondary
                        }
                        PlainLabel {
                            Layout.fillWidth: true
                            text: storage.unexplainedText
                            wrapMode: Text.Wrap
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.captionSize
                            color: Theme.secondary
                        }
                    }
                }
            }

            // Where It Went
            SectionCard {
                objectName: "whereCard"
                Layout.fillWidth: true
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                Layout.bottomMargin: 20
                title: "Where It Went"
                symbol: "chart.pie"
                accessory: Component {
                    RowLayout {
                        objectName: "measureControls"
                        spacing: 8
                        // The header's Loader builds this row outside the page's scope, which the linter cannot follow.
                        ScanIndicator {
                            visible: storage.isScanning // qmllint disable unqualified
                            Layout.preferredWidth: 140
                            progress: storage.scanProgress // qmllint disable unqualified
                            tint: Theme.indigo
                            barHeight: 6
                        }
                        Button {
                            id: scanButton
                            objectName: "scanNow"
                            enabled: !storage.isScanning // qmllint disable unqualified
                            font.pixelSize: Theme.captionSize
                            padding: 4
                            leftPadding: 8
                            rightPadding: 8
                            contentItem: RowLayout {
                                spacing: 4
                                SymbolImage {
                                    visible: !storage.isScanning // qmllint disable unqualified
                                    symbol: "arrow.clockwise"
                                    size: Theme.captionSize
                                    color: Theme.primary
                                }
                                PlainLabel {
                                    text: storage.isScanning ? "Measuring…" : "Scan Now" // qmllint disable unqualified
                                    font: scanButton.font
                                    color: Theme.primary
                                }
                            }
                            onClicked: storage.scanNow() // qmllint disable unqualified
                        }
                    }
                }

                ArcadeEmptyState {
                    visible: storage.showsNotMeasured
                    Layout.fillWidth: true
                    headline: "Not measured yet"
                    message: "Nothing has been measured yet. Scan Now takes the first reading."
                    symbol: "ruler"
                    tint: Theme.indigo
                }
                LayoutRepeater {
                    model: storage.locationRows
                    delegate: StorageRow {
                        required property var modelData
                        Layout.fillWidth: true
                        row: modelData
                        // A delegate of this unbound file (the cards' accessories are loaded components) reaches the page model by id.
                        page: storage // qmllint disable unqualified
                    }
                }
                PlainLabel {
                    objectName: "measuredCaption"
                    visible: storage.measuredCaption !== ""
                    Layout.fillWidth: true
                    text: storage.measuredCaption
                    wrapMode: Text.Wrap
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.captionSize
                    color: Theme.secondary
                }
            }
        }
    }

    ReportsActionResult {
        anchors.fill: parent
        reported: storage.lastResult
    }

    // The review sheet, open while the reviewer has a location; closing it ends the review. It is built
    // only while open, so a closed sheet lays nothing out.
    Popup {
        id: sheet
        objectName: "reviewSheet"
        // Placed on the window, not the page: a small window still gives the sheet most of its width.
        parent: T.Overlay.overlay
        anchors.centerIn: T.Overlay.overlay
        modal: true
        padding: 0
        closePolicy: Popup.NoAutoClose
        visible: storage.reviewOpen
        width: Math.min(840, (T.Overlay.overlay ? T.Overlay.overlay.width : root.width) - 40)
        height: Math.min(560, (T.Overlay.overlay ? T.Overlay.overlay.height : root.height) - 40)
        Loader {
            anchors.fill: parent
            active: storage.reviewOpen
            sourceComponent: Component {
                StorageReclaimSheet {
                    // The loaded sheet reaches the page by id; this file cannot bind its components (see the header).
                    reclaimer: root.reclaimer // qmllint disable unqualified
                    onDismissed: storage.endReview() // qmllint disable unqualified
                }
            }
        }
    }
}
