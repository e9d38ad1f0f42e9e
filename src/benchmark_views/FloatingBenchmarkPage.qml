pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.BenchmarkViews
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI

// The floating panel's benchmark station: pick a scope, arm the fuse or run, watch the chain, the
// reactor and one row per category, and read the summary, the results and the history at rest. Every
// value comes from the controller; this only lays them out. The host scrolls it when it is too tall.
ColumnLayout {
    id: root
    property BenchmarkEngine benchmarks
    property SystemMonitor monitor
    property Navigation appState
    property bool compact: false
    readonly property alias model: page
    readonly property color accent: page.tierAccent !== undefined ? page.tierAccent : Theme.cyan
    readonly property bool atRest: !page.isRunning && !page.isFusing
    // Shown: the page itself and its window; leaving disarms the fuse, coming back loads the history.
    readonly property bool showing: root.visible && root.Window.visibility !== Window.Hidden
    signal showMainRequested()

    spacing: 8

    FloatingBenchmarkController {
        id: page
        engine: root.benchmarks
        monitor: root.monitor
        appState: root.appState
        reduceMotion: Motion.still
        showing: root.showing
        onShowMainRequested: root.showMainRequested()
        onStageResultsCountChanged: (oldCount, newCount) => reactor.kickOnIncrease(oldCount, newCount)
    }

    BenchScopePicker {
        objectName: "scopePicker"
        scopes: page.scopes
        locked: page.isRunning || page.isFusing
        onPicked: (raw) => page.scopeRaw = raw
        Layout.fillWidth: true
    }

    BenchFuseTransportRail {
        objectName: "transportRail"
        page: page
        Layout.fillWidth: true
    }

    FlowConduit {
        objectName: "conduit"
        flow: page.conduit
        tint: root.accent
        energy: Theme.orange
        isRouting: page.isFusing
        animated: !page.smoothRouting
        Layout.fillWidth: true
        Layout.preferredHeight: implicitHeight
    }

    BenchReactor {
        id: reactor
        objectName: "reactor"
        score: page.latestComposite
        progress: page.progress
        isRunning: page.isRunning
        peakScore: page.peakComposite
        stageLabel: page.stageLabel
        diameter: 118
        unit: "SCORE"
        tint: root.accent
        fusePhase: page.fusePhase
        fuseStartedAt: page.fuseStartedAt !== undefined ? page.fuseStartedAt : null
        // The whole width, the panel behind it; the rings stay centred inside.
        Layout.fillWidth: true
        Layout.topMargin: 4
    }

    // The run summary, at rest only.
    Item {
        objectName: "runSummary"
        visible: root.atRest
        implicitHeight: card.implicitHeight + 20
        Layout.fillWidth: true
        Layout.preferredHeight: implicitHeight
        ArcadeShape {
            anchors.fill: parent
            cut: 8
            fillColor: SurfacePalette.well
            strokeColor: SurfacePalette.edge
        }
        VerdictCard {
            id: card
            x: 10
            y: 10
            width: parent.width - 20
            readonly property var fields: page.summaryCard
            summary: card.fields.summary
            warnings: card.fields.warnings
            error: card.fields.error
            scopeLabel: card.fields.scopeLabel
            chips: card.fields.chips
            rank: card.fields.rank ?? null
            drift: card.fields.drift
        }
    }

    // Running or fusing: one row per section of the chain.
    Item {
        objectName: "liveRows"
        visible: !root.atRest && page.liveRows.length > 0
        implicitHeight: rows.implicitHeight + 12
        Layout.fillWidth: true
        Layout.preferredHeight: implicitHeight
        ArcadeShape {
            anchors.fill: parent
            cut: 8
            fillColor: SurfacePalette.well
            strokeColor: SurfacePalette.edge
        }
        ColumnLayout {
            id: rows
            x: 8
            y: 6
            width: parent.width - 16
            spacing: 7
            LayoutRepeater {
                model: KeyedListModel { values: page.liveRows; key: "key" }
                delegate: ArcadeCategoryRow {
                    required property var modelData
                    category: modelData.category
                    score: modelData.score
                    ran: modelData.ran
                    total: modelData.total
                    isLive: modelData.isLive
                    Layout.fillWidth: true
                }
            }
        }
    }

    // At rest: the results by category, then the history.
    LayoutRepeater {
        model: KeyedListModel { values: root.atRest ? page.sections : []; key: "key" }
        delegate: BenchmarkCategorySection {
            required property var modelData
            section: modelData
            compact: root.compact
            darkSurface: true
            Layout.fillWidth: true
        }
    }
    BenchmarkHistorySection {
        objectName: "history"
        visible: root.atRest && page.sections.length > 0 && page.showHistory
        countText: page.historyChip
        trendValues: page.trendValues
        trendSentence: page.trendSentence
        runs: page.historyRows
        compact: root.compact
        darkSurface: true
        Layout.fillWidth: true
    }
    PlainLabel {
        objectName: "emptyText"
        visible: root.atRest && page.sections.length === 0
        text: "Nothing measured yet — pick a scope above and run it. A run is the only way this computer gets a rank."
        font.family: Theme.fontFamily
        font.pixelSize: 13
        font.weight: Font.Medium
        color: SurfacePalette.muted
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    AbstractButton {
        id: openButton
        objectName: "openBenchmark"
        visible: root.atRest
        Layout.topMargin: 2
        Accessible.name: "Open the full Benchmark tab"
        ToolTip.text: "Open Benchmark"
        ToolTip.visible: openButton.hovered
        ToolTip.delay: 600
        background: null
        contentItem: RowLayout {
            spacing: 4
            PlainLabel {
                text: "Open the full Benchmark tab"
                font.family: Theme.fontFamily
                font.pixelSize: 12
                font.weight: Font.Medium
                color: SurfacePalette.muted
            }
            SymbolImage { symbol: "arrow.up.right"; size: 11; color: SurfacePalette.muted }
        }
        onClicked: page.openBenchmark()
    }
}
