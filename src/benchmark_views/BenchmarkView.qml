pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.BenchmarkViews
import Kestrova.Overview
import Kestrova.Progression
import Kestrova.UI

// The Benchmark section: choose the categories, arm and stop the suite, watch it charge, and read the
// newest run's outcome, its results per category and the run history. Everything shown is the engine's
// published state; it asks the system monitor for no samples of its own.
ScrollView {
    id: root
    property BenchmarkEngine engine
    property SystemMonitor monitor
    property bool onScreen: true
    readonly property int density: DensityScope.density
    readonly property alias model: page
    readonly property int step: [8, 10, 12][Math.max(0, Math.min(2, density))]

    implicitWidth: 900
    implicitHeight: 700
    contentWidth: availableWidth
    contentHeight: pageColumn.implicitHeight + 2 * pageColumn.inset
    clip: true
    ScrollBar.vertical.policy: ScrollBar.AsNeeded

    BenchmarkViewModel {
        id: page
        engine: root.engine
        monitor: root.monitor
    }
    Component.onCompleted: page.loadHistoryOnAppear()
    onOnScreenChanged: if (root.onScreen) page.loadHistoryOnAppear()

    ColumnLayout {
        id: pageColumn
        readonly property int inset: [10, 14, 18][Math.max(0, Math.min(2, root.density))]
        width: root.availableWidth - 2 * inset
        x: inset
        y: inset
        spacing: [12, 16, 20][Math.max(0, Math.min(2, root.density))]

        // Arm card.
        BenchCard {
            objectName: "armCard"
            title: "Arm the suite"
            symbol: "bolt.fill"
            Layout.fillWidth: true
            headerItems: [
                BenchButton {
                    objectName: "transport"
                    text: page.armTitle
                    symbol: page.isRunning ? "stop.fill" : "bolt.fill"
                    highlighted: !page.isRunning
                    enabled: page.armEnabled
                    onClicked: page.isRunning ? page.stop() : page.arm()
                }
            ]
            RowLayout {
                spacing: root.step
                Layout.fillWidth: true
                LayoutRepeater {
                    model: KeyedListModel { values: page.toggles; key: "key" }
                    delegate: BenchButton {
                        required property var modelData
                        objectName: "toggle-" + modelData.key
                        text: modelData.title
                        symbol: modelData.symbol
                        checkable: true
                        checked: modelData.on
                        enabled: !page.isRunning
                        onToggled: page.setSelected(modelData.key, checked)
                    }
                }
                Item { Layout.fillWidth: true }
            }
            PlainLabel {
                objectName: "conditionsLine"
                text: page.conditionsLine
                font.family: Theme.fontFamily
                font.pixelSize: Theme.captionSize
                color: Theme.secondary
                elide: Text.ElideMiddle
                Layout.fillWidth: true
            }
            ColumnLayout {
                visible: page.pendingWarnings.length > 0
                spacing: 2
                Layout.fillWidth: true
                LayoutRepeater {
                    // The conditions follow the load on every sample: lines updated in place, not rebuilt in the column.
                    model: KeyedListModel { values: Array.from(page.pendingWarnings) }
                    delegate: WarningLine {
                        required property string modelData
                        text: modelData
                        Layout.fillWidth: true
                    }
                }
                PlainLabel {
                    text: "The run will still go ahead — it will just be marked as not comparable."
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.caption2Size
                    color: Theme.tertiary
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }
        }

        // Charging card, only while a run is under way.
        BenchCard {
            objectName: "chargingCard"
            visible: page.isRunning
            title: "CHARGING"
            symbol: "bolt.fill"
            Layout.fillWidth: true
            headerItems: [
                LiveDot { tint: Theme.green; active: page.isRunning; size: 6 }
            ]
            ColumnLayout {
                spacing: 7
                Layout.fillWidth: true
                RowLayout {
                    Layout.fillWidth: true
                    PlainLabel {
                        objectName: "stageTitle"
                        text: page.stageTitle
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.calloutSize
                        font.weight: Font.Medium
                        color: Theme.primary
                        Layout.alignment: Qt.AlignBaseline
                    }
                    Item { Layout.fillWidth: true }
                    PlainLabel {
                        objectName: "stageCount"
                        text: page.stageCount
                        font.family: Theme.fontFamily
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                        color: Theme.secondary
                        Layout.alignment: Qt.AlignBaseline
                    }
                    LiveValue {
                        objectName: "progressText"
                        text: page.progressText
                        pixelSize: Theme.calloutSize
                        tint: Theme.accent
                    }
                }
                SegmentedMeter {
                    id: meter
                    fraction: page.progress
                    tint: Theme.accent
                    segments: page.segments >= 1 ? page.segments : undefined
                    scale: tick.scale
                    Layout.fillWidth: true
                    Layout.preferredHeight: 10
                    TickFeedback {
                        id: tick
                        value: page.finishedCount
                        still: Motion.still
                    }
                }
                PlainLabel {
                    text: "The suite is under load on purpose. Each segment fills as a real test finishes — that is the charge."
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.caption2Size
                    color: Theme.tertiary
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }
        }

        // Error line.
        RowLayout {
            visible: page.errorText !== ""
            spacing: 5
            Layout.leftMargin: 2
            Layout.rightMargin: 2
            Layout.fillWidth: true
            SymbolImage { symbol: "info.circle"; size: Theme.captionSize; color: Theme.secondary }
            PlainLabel {
                objectName: "errorLine"
                text: page.errorText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.captionSize
                color: Theme.secondary
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }

        // Outcome block: the rank, the score tiles, the chips and the run's warnings.
        ColumnLayout {
            objectName: "outcome"
            visible: page.showOutcome
            spacing: root.step
            Layout.fillWidth: true

            // One reveal per run: a new run's date makes a fresh one, which plays its reveal again.
            LayoutRepeater {
                model: KeyedListModel { values: page.showRank ? [page.rank] : []; key: "key" }
                delegate: RankReveal {
                    required property var modelData
                    objectName: "rankReveal"
                    tier: modelData.tierRaw
                    composite: modelData.compositeValue
                    isPersonalBest: modelData.personalBest
                    Layout.fillWidth: true
                }
            }
            GridLayout {
                id: tiles
                // From the column's width, never the grid's own: the tiles' minimum widths hold the grid
                // as wide as its columns, so a count taken from it would never drop again.
                columns: Math.max(1, Math.floor((pageColumn.width + root.step) / (168 + root.step)))
                columnSpacing: root.step
                rowSpacing: root.step
                Layout.fillWidth: true
                LayoutRepeater {
                    model: KeyedListModel { values: page.tiles; key: "key" }
                    delegate: MetricTile {
                        required property var modelData
                        title: modelData.title
                        value: modelData.value
                        detail: modelData.detail
                        symbol: modelData.symbol
                        tint: BenchTints.color(modelData.tint)
                        Layout.fillWidth: true
                        Layout.minimumWidth: 168
                    }
                }
            }
            RowLayout {
                objectName: "chips"
                spacing: 6
                Layout.fillWidth: true
                LayoutRepeater {
                    model: KeyedListModel { values: page.chips }
                    delegate: StatusChip {
                        required property var modelData
                        text: modelData.text
                        tint: BenchTints.color(modelData.tint)
                    }
                }
                Item { Layout.fillWidth: true }
            }
            ColumnLayout {
                visible: page.runWarnings.length > 0
                spacing: 1
                Layout.fillWidth: true
                LayoutRepeater {
                    model: KeyedListModel { values: Array.from(page.runWarnings) }
                    delegate: PlainLabel {
                        required property string modelData
                        text: "• " + modelData
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.captionSize
                        color: Theme.dark ? Theme.orange : Qt.darker(Theme.orange, 1.6)
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                }
            }
        }

        // One card per category that has results.
        LayoutRepeater {
            model: KeyedListModel { values: page.sections; key: "key" }
            delegate: BenchmarkCategorySection {
                required property var modelData
                section: modelData
                Layout.fillWidth: true
            }
        }

        BenchmarkHistorySection {
            objectName: "history"
            visible: page.showHistory
            countText: page.historyChip
            trendValues: page.trendValues
            trendSentence: page.trendSentence
            runs: page.historyRows
            Layout.fillWidth: true
        }

        BenchmarkFootnote {
            paragraphs: page.footnote
            Layout.fillWidth: true
            Layout.bottomMargin: 8
        }
    }
}
