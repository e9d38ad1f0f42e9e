import QtQuick
import QtQuick.Layouts
import Kestrova.UI

// Every kit component once, at the density of the window that shows the page.
Item {
    id: page
    width: 560
    height: column.implicitHeight + 32
    readonly property int density: DensityScope.density

    component Heading: ArcadeLabel { size: 9; Layout.topMargin: 4 }

    ColumnLayout {
        id: column
        x: 16
        y: 16
        width: page.width - 32
        spacing: 10

        Text {
            text: "Kit gallery · " + Density.name(page.density) + " · " + (Theme.dark ? "dark" : "light")
            font.family: Theme.fontFamily
            font.pixelSize: Theme.title3Size
            font.weight: Font.DemiBold
            color: Theme.primary
        }

        Heading { text: "Theme tints" }
        Flow {
            Layout.fillWidth: true
            spacing: 6
            Repeater {
                model: [["cpu", Theme.cpuTint], ["memory", Theme.memoryTint], ["disk", Theme.diskTint],
                        ["network", Theme.networkTint], ["gpu", Theme.gpuTint], ["performance", Theme.performanceTint],
                        ["efficiency", Theme.efficiencyTint], ["ai", Theme.aiTint]]
                StatusChip { required property var modelData; text: modelData[0]; tint: modelData[1] }
            }
        }
        RowLayout {
            spacing: 12
            Repeater {
                model: [["Primary", Theme.primary], ["Secondary", Theme.secondary], ["Tertiary", Theme.tertiary],
                        ["Quaternary", Theme.quaternary]]
                Text {
                    required property var modelData
                    text: modelData[0]
                    color: modelData[1]
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.bodySize
                }
            }
            Text {
                text: "0123456789 · 1111111111"
                color: Theme.primary
                font.family: Theme.fontFamily
                font.pixelSize: Theme.bodySize
                font.weight: Font.DemiBold
            }
        }

        Heading { text: "Cards" }
        RowLayout {
            spacing: 12
            Layout.fillWidth: true
            CardLabel { text: "cpu"; symbol: "cpu" }
            StatusChip { text: "Running"; tint: Theme.green }
            StatusChip { text: "Hot"; tint: Theme.red }
            LiveDot { active: true; tint: Theme.green; size: 8 }
            LiveDot { active: false; size: 8 }
            Item { Layout.fillWidth: true }
        }
        SectionCard {
            Layout.fillWidth: true
            title: "Memory"
            symbol: "memorychip"
            accessory: Component { StatusChip { text: "72.0%"; tint: Theme.memoryTint } }
            LiveValue { text: "11.5 GB of 16 GB"; pixelSize: Theme.title3Size; tint: Theme.memoryTint }
            MeterBar { Layout.fillWidth: true; Layout.preferredHeight: 6; fraction: 0.72; tint: Theme.memoryTint; redline: 0.85; peak: 0.9 }
            MeterBar { Layout.fillWidth: true; Layout.preferredHeight: 4; fraction: 1.7; tint: Theme.cpuTint }
            MeterBar { Layout.fillWidth: true; Layout.preferredHeight: 4; fraction: -0.2; tint: Theme.cpuTint }
            MeterBar { Layout.fillWidth: true; Layout.preferredHeight: 4; fraction: NaN; tint: Theme.cpuTint }
        }
        RowLayout {
            spacing: 12
            Layout.fillWidth: true
            MetricTile {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                title: "CPU"; value: "42.0%"; symbol: "cpu"; tint: Theme.cpuTint; fraction: 0.42
                history: [12, 18, 30, 26, 40, 35, 42]; detail: "8 cores · 3.1 GHz"
            }
            MetricTile {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                title: "Memory"; value: "72.0%"; symbol: "memorychip"; tint: Theme.memoryTint; fraction: 0.72
                history: [60, 64, 70, 72]
            }
            MetricTile {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                title: "Disk"; value: "1.2 TB"; symbol: "internaldrive"; tint: Theme.diskTint
                history: [5]; detail: "No gauge without a fraction, no sparkline from one value"
            }
        }

        Heading { text: "Gauges" }
        RowLayout {
            spacing: 14
            TacticalGauge { fraction: 0; tint: Theme.cpuTint; redline: 0.85 }
            TacticalGauge { fraction: 0.7; tint: Theme.cpuTint; redline: 0.85 }
            TacticalGauge { fraction: 0.9; tint: Theme.cpuTint; redline: 0.85 }
            TacticalGauge { fraction: 0.9; tint: Theme.cpuTint }
            TacticalGauge {
                fraction: 0.45; tint: Theme.gpuTint; peak: 0.8; diameter: 72; ring: 6
                Text {
                    anchors.centerIn: parent
                    text: "45%"
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.calloutSize
                    font.weight: Font.DemiBold
                    color: Theme.primary
                }
            }
        }

        Heading { text: "Live values and traces" }
        RowLayout {
            spacing: 12
            Layout.fillWidth: true
            Sparkline { Layout.preferredWidth: 110; Layout.preferredHeight: 22; values: [5]; tint: Theme.cpuTint; filled: true }
            Sparkline { Layout.preferredWidth: 110; Layout.preferredHeight: 22; values: [0, 50, 100]; maxValue: 100; tint: Theme.networkTint; filled: true }
            Sparkline { Layout.preferredWidth: 110; Layout.preferredHeight: 22; values: [-10, 10]; tint: Theme.memoryTint }
            Sparkline { Layout.preferredWidth: 110; Layout.preferredHeight: 22; values: [3, 9, 4, 12, 7, 15, 10]; tint: Theme.diskTint; filled: true }
        }
        RowLayout {
            spacing: 12
            Layout.fillWidth: true
            Repeater {
                model: [["3.2 MB", 0.001, false], ["48.0%", 0.48, false], ["310%", 3, true]]
                CellMeter {
                    required property var modelData
                    Layout.preferredWidth: 100
                    text: modelData[0]; fraction: modelData[1]; emphasised: modelData[2]; tint: Theme.cpuTint
                }
            }
            HoverLift {
                tint: Theme.cpuTint
                Text {
                    text: "Hover lift"
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.bodySize
                    color: Theme.primary
                    padding: 4
                }
            }
        }

        Heading { text: "Arcade and HUD" }
        RowLayout {
            spacing: 12
            Layout.fillWidth: true
            ArcadePanel {
                density: page.density
                tint: Theme.cyan
                prominent: true
                ColumnLayout {
                    spacing: 6
                    ArcadeLabel { text: "Rank"; size: 10 }
                    SegmentedMeter { Layout.preferredWidth: 150; Layout.preferredHeight: 8; fraction: 0.62; tint: Theme.cyan; segments: 10; redline: 0.8; peak: 0.9 }
                }
            }
            ArcadePanel {
                density: page.density
                tint: Theme.orange
                ArcadeLabel { text: "Quiet panel"; size: 10 }
            }
            Item {
                Layout.preferredWidth: 104
                Layout.preferredHeight: 52
                HUDGrid { anchors.fill: parent; spacing: 13; strokeColor: Theme.alpha(Theme.primary, 0.12) }
                HUDBrackets { anchors.fill: parent; arm: 11 }
                ArcadeShape { anchors.centerIn: parent; width: 40; height: 20; cut: 6; strokeColor: Theme.cyan; strokeWidth: 1 }
            }
            CardBackground {
                highlight: Theme.red
                padding: 8
                Text { text: "Highlighted"; font.family: Theme.fontFamily; font.pixelSize: Theme.captionSize; color: Theme.primary }
            }
        }

        Heading { text: "Symbols" }
        Flow {
            Layout.fillWidth: true
            spacing: 8
            Repeater {
                model: SymbolTable.names()
                Column {
                    required property string modelData
                    width: 60
                    spacing: 2
                    SymbolImage { anchors.horizontalCenter: parent.horizontalCenter; symbol: modelData; size: 18; color: Theme.primary }
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: modelData
                        elide: Text.ElideMiddle
                        font.family: Theme.fontFamily
                        font.pixelSize: 8
                        color: Theme.secondary
                    }
                }
            }
        }
    }
}
