pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.AIUsage

// The AI usage section: spend tiles, the daily spend chart, the ledger's rollups, what providers billed,
// the live connections to AI hosts, the local inference servers and where the numbers come from. It
// reads the four services through its model and writes only the watcher's switch and the rescan.
ScrollView {
    id: root
    objectName: "aiUsageView"
    property TokenLedger ledger
    property APIFlowMonitor flow
    property ProviderUsageMonitor providerUsage
    property UsageSourceStore sources
    readonly property AIUsageViewModel model: viewModel

    implicitWidth: 900
    implicitHeight: 700
    contentWidth: availableWidth
    contentHeight: pageColumn.implicitHeight + 32
    clip: true
    ScrollBar.vertical.policy: ScrollBar.AlwaysOn

    AIUsageViewModel {
        id: viewModel
        ledger: root.ledger
        flow: root.flow
        providerUsage: root.providerUsage
        sources: root.sources
    }

    // The model's tint names are the Theme's colours.
    function tint(name: string): color {
        switch (name) {
        case "blue": return Theme.blue
        case "purple": return Theme.purple
        case "indigo": return Theme.indigo
        case "green": return Theme.green
        case "orange": return Theme.orange
        default: return Theme.secondary
        }
    }

    ColumnLayout {
        id: pageColumn
        width: root.availableWidth - 32
        x: 16
        y: 16
        spacing: 18

        // 1. Summary tiles.
        RowLayout {
            objectName: "summaryTiles"
            spacing: 12
            Layout.fillWidth: true
            LayoutRepeater {
                model: KeyedListModel { values: viewModel.tiles; key: "title" }
                delegate: StreamStatTile {
                    required property var modelData
                    objectName: "tile-" + modelData.title
                    title: modelData.title
                    value: modelData.value
                    detail: modelData.detail
                    symbol: modelData.symbol
                    tint: root.tint(modelData.tint)
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                }
            }
        }

        // 2. Daily spend.
        StreamSection {
            objectName: "dailySpend"
            visible: viewModel.dailyBars.length > 0
            title: "Daily spend"
            symbol: "chart.bar"
            Layout.fillWidth: true
            AIUsageDailyChart {
                bars: viewModel.dailyBars
                marks: viewModel.costMarks
                Layout.fillWidth: true
            }
        }

        // 3. Rollups.
        RowLayout {
            objectName: "rollupCards"
            spacing: 12
            Layout.fillWidth: true
            LayoutRepeater {
                model: KeyedListModel { values: viewModel.rollupCards; key: "title" }
                delegate: StreamSection {
                    id: card
                    required property var modelData
                    objectName: "rollup-" + card.modelData.title
                    title: card.modelData.title
                    symbol: card.modelData.symbol
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    AIUsageRollupList {
                        list: card.modelData.list
                        Layout.fillWidth: true
                    }
                }
            }
        }

        // 4. Providers: the billed usage, or the hint to add an account.
        StreamSection {
            objectName: "providerCard"
            visible: viewModel.hasProviders
            title: "Provider-reported usage"
            symbol: "building.columns"
            Layout.fillWidth: true
            AIUsageProviderCard {
                model: viewModel
                Layout.fillWidth: true
            }
        }
        AIUsageHintPanel {
            objectName: "providerHint"
            visible: !viewModel.hasProviders
            symbol: "key"
            symbolTint: Theme.indigo
            headline: "Track spend beyond this computer"
            message: "Add a provider admin key under Settings → AI Usage to pull the usage Anthropic or OpenAI billed your organisation, including requests made from other machines. You can also point the ledger at other agents' transcript folders there."
            Layout.fillWidth: true
        }

        // 5. Live connections.
        StreamSection {
            objectName: "connectionsCard"
            title: "Live API connections"
            symbol: "antenna.radiowaves.left.and.right"
            Layout.fillWidth: true
            AIUsageConnections {
                model: viewModel
                Layout.fillWidth: true
            }
        }

        // 6. Local inference servers.
        StreamSection {
            objectName: "localServers"
            visible: viewModel.localServers.length > 0
            title: "Local inference servers"
            symbol: "desktopcomputer"
            Layout.fillWidth: true
            LayoutRepeater {
                model: KeyedListModel { values: viewModel.localServers; key: "name" }
                delegate: AIUsageLocalServerRow {
                    required property var modelData
                    server: modelData
                    Layout.fillWidth: true
                }
            }
        }

        // 7. Where the numbers come from, and the rescan.
        AIUsageProvenance {
            model: viewModel
            Layout.fillWidth: true
        }
    }
}
