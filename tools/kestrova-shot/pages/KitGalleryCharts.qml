import QtQuick
import QtQuick.Layouts
import Kestrova.UI

// The kit's outcome chips, charts, traces, scan indicators and section primer, at the density of the
// window that shows the page.
Item {
    id: page
    width: 560
    height: column.implicitHeight + 32
    readonly property int density: DensityScope.density

    component Heading: ArcadeLabel { size: 9; Layout.topMargin: 4 }
    component Caption: Text {
        font.family: Theme.fontFamily
        font.pixelSize: Theme.captionSize
        color: Theme.secondary
    }

    readonly property var cpuSeries: [12, 18, 15, 22, 35, 31, 28, 44, 52, 47, 40, 38, 45, 61, 58, 50, 42, 47, 55, 63]

    ColumnLayout {
        id: column
        x: 16
        y: 16
        width: page.width - 32
        spacing: 10

        Text {
            text: "Kit gallery, charts and outcomes · " + Density.name(page.density) + " · " + (Theme.dark ? "dark" : "light")
            font.family: Theme.fontFamily
            font.pixelSize: Theme.title3Size
            font.weight: Font.DemiBold
            color: Theme.primary
        }

        Heading { text: "Action outcomes" }
        Flow {
            Layout.fillWidth: true
            spacing: 10
            ActionResult {
                outcome: KitValues.countingOutcome("resolve", "Scan complete", 1284, "items", 0)
            }
            ActionResult {
                outcome: KitValues.bytesOutcome("payoff", "Memory freed", 1500000000,
                                                "Inactive pages returned to the system")
            }
            ActionResult {
                outcome: KitValues.labelOutcome("milestone", "Rank up", "Sysop",
                                                "A detail long enough to need the second of its two lines, and then more words that are cut")
            }
        }
        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 96
            Rectangle {
                anchors.fill: parent
                radius: 8
                color: Theme.alpha(Theme.secondaryBackground, 0.6)
                Caption { anchors.centerIn: parent; text: "content under a reported result" }
            }
            ActionResultOverlay {
                id: overlay
                anchors.fill: parent
                Component.onCompleted: outcome = KitValues.bytesOutcome("payoff", "Space reclaimed", 999999999)
            }
        }

        Heading { text: "Chart windows" }
        Caption {
            text: ChartWindows.spanLabel("live", 60, 3) + " · " + ChartWindows.spanLabel("day", 0, 3) + " · "
                  + ChartWindows.spanLabel("week", 0, 3) + " · " + ChartWindows.coverageNote(0.62) + " · "
                  + ChartWindows.coverageNote(0.004)
        }

        Heading { text: "Trend chart" }
        TrendChart {
            Layout.fillWidth: true
            Layout.preferredHeight: 90
            values: page.cpuSeries
            color: Theme.cpuTint
            minValue: 0
            maxValue: 100
            showAxes: true
        }

        Heading { text: "Network throughput" }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            NetworkThroughputChart {
                Layout.fillWidth: true
                Layout.preferredHeight: 70
                downloadValues: [120, 340, 280, 900, 1200, 860, 640, 700, 1500, 1100]
                uploadValues: [40, 60, 55, 120, 200, 180, 90, 70, 160, 140]
                downloadColor: Theme.networkTint
                uploadColor: Theme.orange
            }
            NetworkThroughputChart {
                Layout.preferredWidth: 160
                Layout.preferredHeight: 70
                downloadValues: [5]
                uploadValues: []
            }
        }

        Heading { text: "Core bars" }
        CoreBars {
            usages: [12, 55, 83, 100, 0, 47, 91, 30]
            clusters: [{ "name": "Performance", "cores": [0, 1, 2, 3] }, { "name": "Efficiency", "cores": [4, 5, 6, 7] }]
            barHeight: 36
        }

        Heading { text: "History trace" }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            HistoryTrace {
                Layout.fillWidth: true
                Layout.preferredHeight: 60
                buckets: [null, 10, null, 20, 30, 42, 38, null, null, 55, 150, 61, 48, null, 33]
                tint: Theme.memoryTint
                guides: [{ "value": 80, "tint": Theme.red }]
                placeholder: "Not recorded yet"
            }
            HistoryTrace {
                Layout.preferredWidth: 160
                Layout.preferredHeight: 60
                buckets: [null, null, null]
                placeholder: "Not recorded yet"
            }
        }

        Heading { text: "Live trace ribbon" }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            TraceRibbon {
                objectName: "galleryRibbon"
                Layout.fillWidth: true
                Layout.preferredHeight: 64
                values: page.cpuSeries
                band: page.cpuSeries.map(v => v * 0.45)
                bandTint: Theme.teal
                tint: Theme.cpuTint
                ceiling: 100
                guides: [{ "value": 85, "tint": Theme.red }]
                placeholder: "Collecting"
            }
            TraceRibbon {
                Layout.preferredWidth: 160
                Layout.preferredHeight: 64
                values: [42]
                placeholder: "Collecting"
            }
        }
        RowLayout {
            spacing: 14
            TraceKey { text: "user"; tint: Theme.cpuTint }
            TraceKey { text: "system"; tint: Theme.teal }
            Item { Layout.fillWidth: true }
            HUDStat { label: "Load"; value: "63.0%"; tint: Theme.cpuTint }
            HUDStat { label: "Peak"; value: "63.0%"; tint: Theme.orange }
        }

        Heading { text: "Scan indicator" }
        RowLayout {
            spacing: 16
            ScanIndicator {
                Layout.preferredWidth: 190
                progress: KitValues.scanDeterminate(3, 12)
                label: "Scanning caches"
                tint: Theme.diskTint
            }
            ScanIndicator {
                Layout.preferredWidth: 140
                progress: KitValues.scanIndeterminate()
                tint: Theme.diskTint
            }
            ScanSweep {
                Layout.preferredWidth: 120
                tint: Theme.aiTint
            }
        }

        Heading { text: "Section primer" }
        SectionPrimer {
            Layout.fillWidth: true
            section: "gallery"
            explanation: "Shows how busy the processor is, which programs keep it busy, and how the load spreads over its cores."
        }
    }
}
