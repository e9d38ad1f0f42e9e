pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.Alerts
import Kestrova.Benchmark
import Kestrova.Cleanup
import Kestrova.Hardware
import Kestrova.Overview
import Kestrova.Storage
import Kestrova.Progression

// The start section "This Computer": the hero with the processor, rank, level and counters, the vitals,
// the day's objectives, the advisor's suggestions (or a card that starts a scan) and every achievement.
ScrollView {
    id: root
    objectName: "rigView"
    property SystemMonitor monitor: null
    property PowerMonitor power: null
    property RigProgress rig: null
    property AdvisorEngine advisor: null
    property StorageLedger storage: null
    property CacheManager cache: null
    property BenchmarkEngine benchmarks: null
    // The dashboard's section groups, for the objectives' section titles and colours.
    property var sectionGroups: []
    readonly property alias model: figures
    readonly property alias board: noticed.model
    signal sectionRequested(string section)

    readonly property int density: DensityScope.density
    readonly property int gap: density === UIDensity.Compact ? 10 : density === UIDensity.Cozy ? 14 : 18
    contentWidth: availableWidth
    ScrollBar.vertical.policy: ScrollBar.AsNeeded

    RigViewModel {
        id: figures
        monitor: root.monitor
        power: root.power
        rig: root.rig
        advisor: root.advisor
        storage: root.storage
    }
    // The record follows the ledger's snapshot count while the section is shown.
    Component.onCompleted: figures.syncStorageSnapshots()

    ColumnLayout {
        width: root.availableWidth - 2 * root.gap
        x: root.gap
        y: root.gap
        spacing: root.gap

        // Hero.
        ArcadePanel {
            objectName: "rigHero"
            Layout.fillWidth: true
            tint: figures.heroTint
            prominent: true
            density: root.density
            ColumnLayout {
                width: parent.width
                spacing: 12
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 14
                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignTop
                        spacing: 2
                        ArcadeLabel { text: "This Computer"; size: 9 }
                        Text {
                            objectName: "rigBrand"
                            Layout.fillWidth: true
                            text: figures.brand
                            textFormat: Text.PlainText
                            fontSizeMode: Text.HorizontalFit
                            minimumPixelSize: 13
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font.family: Theme.fontFamily
                            font.pixelSize: 22
                            font.weight: Font.Black
                            color: Theme.primary
                        }
                        Text {
                            objectName: "rigHardware"
                            Layout.fillWidth: true
                            text: figures.hardwareLine
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.captionSize
                            color: Theme.secondary
                        }
                    }
                    RankBadge {
                        objectName: "rigBadge"
                        Layout.alignment: Qt.AlignTop
                        tier: figures.tier
                        composite: figures.composite
                    }
                }
                XPBar {
                    Layout.fillWidth: true
                    level: figures.level
                    into: figures.into
                    span: figures.span
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    LayoutRepeater {
                        model: figures.chips
                        RigStatChip {
                            required property var modelData
                            objectName: "chip-" + modelData.label
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            label: modelData.label
                            value: modelData.value
                            symbol: modelData.symbol
                            tint: modelData.tint
                        }
                    }
                }
            }
        }

        // The save warning, while the record could not be written.
        RowLayout {
            objectName: "rigSaveWarning"
            visible: figures.lastError.length > 0
            Layout.fillWidth: true
            spacing: 6
            SymbolImage { symbol: "exclamationmark.triangle.fill"; size: Theme.captionSize; color: Theme.orange }
            Text {
                Layout.fillWidth: true
                text: figures.lastError
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.captionSize
                color: Theme.ink(Theme.orange)
            }
        }

        // Vitals.
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 8
            ArcadeLabel { text: "Vitals"; size: 10 }
            GridLayout {
                id: vitalsGrid
                objectName: "rigVitals"
                Layout.fillWidth: true
                columns: Math.max(1, Math.floor((width + 10) / 178))
                columnSpacing: 10
                rowSpacing: 10
                LayoutRepeater {
                    model: KeyedListModel { key: "key"; values: figures.vitals }
                    VitalMeter {
                        required property var modelData
                        objectName: "vital-" + modelData.label
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        label: modelData.label
                        value: modelData.value
                        fraction: modelData.fraction
                        vitalTint: modelData.tint
                        valueTint: modelData.valueTint
                        symbol: modelData.symbol
                        rampsWithLoad: modelData.rampsWithLoad
                    }
                }
            }
        }

        NoticedTodaySection {
            id: noticed
            Layout.fillWidth: true
            model.rig: root.rig
            model.storage: root.storage
            model.cache: root.cache
            model.benchmarks: root.benchmarks
            model.advisor: root.advisor
            model.sectionGroups: root.sectionGroups
            onSectionRequested: section => root.sectionRequested(section)
        }

        // Suggestions, or the card that starts a scan.
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 8
            RowLayout {
                Layout.fillWidth: true
                ArcadeLabel { text: "Suggestions"; size: 10 }
                Item { Layout.fillWidth: true }
                Button {
                    objectName: "viewAll"
                    visible: figures.suggestions.length > 0
                    text: "View all"
                    flat: true
                    font.pixelSize: Theme.captionSize
                    onClicked: root.sectionRequested("advisor")
                }
            }
            LayoutRepeater {
                model: KeyedListModel { key: "id"; values: figures.suggestions }
                SuggestionRow {
                    required property var modelData
                    Layout.fillWidth: true
                    icon_: modelData.icon
                    title: modelData.title
                    detail: modelData.detail
                    impactText: modelData.impactText
                    onClicked: root.sectionRequested("advisor")
                }
            }
            ArcadePanel {
                objectName: "scanCard"
                visible: figures.suggestions.length === 0
                Layout.fillWidth: true
                tint: Theme.orange
                padding: 10
                RowLayout {
                    width: parent.width
                    spacing: 10
                    SymbolImage {
                        Layout.preferredWidth: 22
                        symbol: figures.isScanning ? "hourglass" : "binoculars.fill"
                        size: 14
                        color: Theme.orange
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 1
                        Text {
                            objectName: "scanTitle"
                            text: figures.isScanning ? "Scanning…" : "Nothing scanned yet"
                            font.family: Theme.fontFamily
                            font.pixelSize: 12
                            font.weight: Font.DemiBold
                            color: Theme.primary
                        }
                        Text {
                            Layout.fillWidth: true
                            text: figures.isScanning ? "Sizing folders and checking what this computer hasn't opened in a while."
                                                     : "Scan for reclaimable space, unused apps and longevity warnings."
                            elide: Text.ElideRight
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.caption2Size
                            color: Theme.secondary
                        }
                    }
                    Item { Layout.minimumWidth: 8 }
                    Button {
                        objectName: "scanButton"
                        text: figures.isScanning ? "Scanning" : "Scan"
                        enabled: !figures.isScanning
                        onClicked: figures.startScan()
                    }
                }
            }
        }

        // Achievements.
        ColumnLayout {
            Layout.fillWidth: true
            Layout.bottomMargin: root.gap
            spacing: 8
            RowLayout {
                Layout.fillWidth: true
                ArcadeLabel { text: "Achievements"; size: 10 }
                Item { Layout.fillWidth: true }
                Text {
                    objectName: "achievementsCount"
                    text: figures.achievementsCount
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.captionSize
                    color: Theme.secondary
                }
            }
            GridLayout {
                objectName: "achievementGrid"
                Layout.fillWidth: true
                columns: Math.max(1, Math.floor((width + 10) / 200))
                columnSpacing: 10
                rowSpacing: 10
                LayoutRepeater {
                    model: KeyedListModel { key: "id"; values: figures.achievements }
                    AchievementTile {
                        required property var modelData
                        objectName: "tile-" + modelData.id
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.fillHeight: true
                        title: modelData.title
                        detail: modelData.detail
                        symbol: modelData.symbol
                        tileTint: modelData.tint
                        xpText: modelData.xpText
                        unlocked: modelData.unlocked
                        unlockedText: modelData.unlockedText
                        progress: modelData.progress
                    }
                }
            }
        }
    }
}
