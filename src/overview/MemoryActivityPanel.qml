pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.Overview

// Where memory goes: the headline figures beside the pressure badge, the composition bar and its legend
// (pointing at either explains that part in the headline), a minute of memory use and the swap panel.
ArcadePanel {
    id: root
    property SystemMonitor monitor: null
    property int densityValue: DensityScope.density
    readonly property MemoryActivityModel figures: MemoryActivityModel {
        monitor: root.monitor
        density: root.densityValue
        barWidth: bar.width
    }
    readonly property var hoveredPart: figures.hoveredPart

    tint: Theme.memoryTint
    prominent: false
    density: densityValue

    ColumnLayout {
        width: parent ? parent.width : implicitWidth
        spacing: root.figures.rowSpacing

        // Headline
        RowLayout {
            spacing: 12
            Layout.fillWidth: true
            Layout.preferredHeight: 44
            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                implicitWidth: root.hoveredPart ? hoveredHeadline.implicitWidth : figuresRow.implicitWidth
                RowLayout {
                    id: figuresRow
                    objectName: "headlineFigures"
                    visible: !root.hoveredPart
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 12
                    Column {
                        spacing: 1
                        ArcadeLabel { text: "Memory in use"; size: 9 }
                        LiveValue {
                            objectName: "inUseValue"
                            text: root.figures.inUseText
                            pixelSize: 26
                            weight: Font.Black
                            tint: Theme[root.figures.pressureTint]
                        }
                    }
                    HUDStat { label: "Installed"; value: root.figures.installedText; tint: Theme.secondary }
                    HUDStat { label: "Spoken for"; value: root.figures.spokenForText; tint: Theme.memoryTint }
                    HUDStat { label: "Free"; value: root.figures.freeText; tint: Theme.teal }
                    HoverHandler { id: headlineHover }
                    ToolTip.visible: headlineHover.hovered
                    ToolTip.text: root.figures.headlineTooltip
                    ToolTip.delay: 500
                }
                Column {
                    id: hoveredHeadline
                    objectName: "headlineExplanation"
                    visible: !!root.hoveredPart
                    width: parent.width
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 1
                    Row {
                        spacing: 6
                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 8; height: 8; radius: 4
                            color: root.hoveredPart ? Theme.alpha(Theme[root.hoveredPart.tint], root.hoveredPart.tintOpacity) : "transparent"
                        }
                        PlainLabel {
                            text: root.hoveredPart ? root.hoveredPart.title : ""
                            font.family: Theme.fontFamily
                            font.pixelSize: 13
                            font.weight: Font.Black
                            color: Theme.primary
                        }
                        PlainLabel {
                            anchors.verticalCenter: parent.verticalCenter
                            text: root.hoveredPart ? root.hoveredPart.detail : ""
                            font.family: Theme.fontFamily
                            font.pixelSize: 12
                            font.weight: Font.DemiBold
                            color: Theme.secondary
                        }
                    }
                    PlainLabel {
                        width: parent.width
                        text: root.hoveredPart ? root.hoveredPart.explanation : ""
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.caption2Size
                        color: Theme.secondary
                        wrapMode: Text.WordWrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                }
            }
            MemoryPressureBadge {
                badge: root.figures.pressureBadge
                Layout.alignment: Qt.AlignVCenter
            }
        }

        MemoryCompositionBar {
            id: bar
            figures: root.figures
            barHeight: 16
            Layout.fillWidth: true
        }

        // Legend: the full entries when they fit, else swatches and figures only.
        Item {
            id: legend
            Layout.fillWidth: true
            implicitHeight: fullLegend.implicitHeight
            readonly property bool compact: fullLegend.implicitWidth > width
            Row {
                id: fullLegend
                objectName: "fullLegend"
                visible: !legend.compact
                spacing: 10
                Repeater {
                    model: KeyedListModel { values: root.figures.parts }
                    delegate: MemoryLegendEntry { required property var modelData; entry: modelData; figures: root.figures }
                }
            }
            Row {
                objectName: "compactLegend"
                visible: legend.compact
                spacing: 10
                Repeater {
                    model: KeyedListModel { values: root.figures.parts }
                    delegate: MemoryLegendEntry { required property var modelData; entry: modelData; figures: root.figures; titled: false }
                }
            }
        }

        RowLayout {
            spacing: root.figures.rowSpacing
            Layout.fillWidth: true
            ColumnLayout {
                spacing: 4
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                ArcadeLabel { text: "Memory in use over time"; size: 8 }
                TraceRibbon {
                    values: root.monitor ? root.monitor.memoryHistory : []
                    tint: Theme.memoryTint
                    ceiling: 100
                    guides: [{ "value": 60, "tint": Theme.yellow }, { "value": 85, "tint": Theme.red }]
                    placeholder: "Collecting the first samples…"
                    accessibilityTitle: "Memory in use, last minute"
                    Layout.fillWidth: true
                    Layout.preferredHeight: root.figures.traceHeight
                }
            }
            // Swap
            ColumnLayout {
                objectName: "swapPanel"
                spacing: 5
                Layout.preferredWidth: 152
                Layout.maximumWidth: 152
                Layout.alignment: Qt.AlignTop
                HoverHandler { id: swapHover }
                ToolTip.visible: swapHover.hovered
                ToolTip.text: root.figures.swapTooltip
                ToolTip.delay: 500
                RowLayout {
                    spacing: 6
                    Layout.fillWidth: true
                    ArcadeLabel { text: "Swap"; size: 8 }
                    Item { Layout.fillWidth: true }
                    Row {
                        visible: root.figures.showsSwapRate
                        spacing: 3
                        SymbolImage { symbol: "arrow.up.circle.fill"; size: 9; color: Theme.orange; anchors.verticalCenter: parent.verticalCenter }
                        PlainLabel {
                            text: root.figures.swapRateText
                            font.family: Theme.fontFamily
                            font.pixelSize: 9
                            font.bold: true
                            color: Theme.ink(Theme.orange)
                        }
                    }
                }
                RowLayout {
                    spacing: 10
                    TacticalGauge {
                        fraction: root.figures.swapFraction
                        tint: Theme.indigo
                        redline: 0.85
                        diameter: 48
                        ring: 4.5
                        SymbolImage { anchors.centerIn: parent; symbol: "arrow.down.doc"; size: 12; color: Theme.indigo }
                    }
                    LiveValue {
                        text: root.figures.swapUsedText
                        pixelSize: 18
                        weight: Font.Black
                        tint: root.figures.swapUsed ? Theme.indigo : Theme.secondary
                    }
                }
                PlainLabel {
                    objectName: "swapAllocated"
                    text: root.figures.swapAllocatedText
                    font.family: Theme.fontFamily
                    font.pixelSize: 9
                    color: Theme.secondary
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                Sparkline {
                    visible: root.figures.showsSwapSparkline
                    values: visible && root.monitor ? root.monitor.swapOutHistory : []
                    tint: Theme.orange
                    filled: true
                    Layout.fillWidth: true
                    Layout.preferredHeight: 16
                    HoverHandler { id: sparkHover }
                    ToolTip.visible: sparkHover.hovered
                    ToolTip.text: "Swap-out rate over the last few minutes"
                }
            }
        }
    }
}
