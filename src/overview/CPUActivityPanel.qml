pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.Overview

// How busy the processor is now, the last minute of load with the kernel's share, and one bar per core.
ArcadePanel {
    id: root
    property SystemMonitor monitor: null
    property int densityValue: DensityScope.density
    readonly property CPUActivityModel figures: CPUActivityModel { monitor: root.monitor; density: root.densityValue }

    tint: Theme.cpuTint
    prominent: false
    density: densityValue

    ColumnLayout {
        width: parent ? parent.width : implicitWidth
        spacing: root.figures.rowSpacing

        RowLayout {
            spacing: 14
            Layout.fillWidth: true
            TacticalGauge {
                fraction: root.figures.fraction
                tint: Theme.cpuTint
                redline: 0.85
                peak: root.figures.peakFraction
                diameter: 78
                ring: 6.5
                SymbolImage {
                    anchors.centerIn: parent
                    symbol: "cpu"
                    size: 18
                    color: Theme.cpuTint
                }
            }
            Column {
                spacing: 2
                Layout.alignment: Qt.AlignVCenter
                ArcadeLabel { text: "Processor load"; size: 9 }
                LiveValue {
                    objectName: "loadValue"
                    text: root.figures.loadText
                    pixelSize: 28
                    weight: Font.Black
                    tint: Theme[root.figures.loadTint]
                }
            }
            Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
            RowLayout {
                spacing: 16
                HUDStat { label: "User"; value: root.figures.userText; tint: Theme.cpuTint }
                HUDStat { label: "Kernel"; value: root.figures.kernelText; tint: Theme.performanceTint }
                HUDStat { label: "Peak"; value: root.figures.peakText; tint: Theme.secondary }
                HUDStat { objectName: "coresBusy"; label: "Cores busy"; value: root.figures.busyText; tint: Theme.teal }
            }
        }
        RowLayout {
            spacing: 16
            Layout.fillWidth: true
            ColumnLayout {
                spacing: 4
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                RowLayout {
                    spacing: 8
                    Layout.fillWidth: true
                    ArcadeLabel { text: "Load over time"; size: 8 }
                    Item { Layout.fillWidth: true }
                    TraceKey { text: "Total"; tint: Theme.cpuTint }
                    TraceKey { text: "Kernel"; tint: Theme.performanceTint }
                }
                TraceRibbon {
                    values: root.monitor ? root.monitor.cpuHistory : []
                    tint: Theme.cpuTint
                    band: root.monitor ? root.monitor.systemCPUHistory : []
                    bandTint: Theme.performanceTint
                    ceiling: 100
                    guides: [{ "value": 60, "tint": Theme.yellow }, { "value": 85, "tint": Theme.red }]
                    placeholder: "Collecting the first samples…"
                    accessibilityTitle: "CPU load, last minute"
                    // It stands on the panel's flat fill (see CoreCell).
                    matte: Theme.secondaryBackground
                    Layout.fillWidth: true
                    Layout.preferredHeight: root.figures.traceHeight
                }
            }
            CoreReactorGrid {
                figures: root.figures
                barHeight: root.figures.traceHeight
                Layout.alignment: Qt.AlignTop
            }
        }
    }
}
