pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.Overview

// The Cores section: the processor as clusters of cores, from summary tiles down to one row per core,
// with the work each scheduling class asked of them and the colour legends.
ScrollView {
    id: root
    property SystemMonitor monitor: null
    // The latest core work records (a CoreWorkload), published by the disk input/output monitor.
    property var workload
    readonly property CoresPageModel page: CoresPageModel { monitor: root.monitor; workload: root.workload }

    implicitWidth: 900
    implicitHeight: 900
    contentWidth: availableWidth
    ScrollBar.vertical.policy: ScrollBar.AlwaysOn
    clip: true

    ColumnLayout {
        width: root.availableWidth - 32
        x: 16
        spacing: 18

        Item { implicitHeight: 0 }

        RowLayout {
            spacing: 12
            Layout.fillWidth: true
            StreamStatTile {
                title: "Chip"; value: root.page.brand; detail: root.page.layoutText; symbol: "cpu"; tint: Theme.blue
                Layout.fillWidth: true
                Layout.preferredWidth: 1
            }
            StreamStatTile {
                objectName: "totalTile"
                title: "Total CPU"; value: root.page.totalText; detail: root.page.totalDetail
                symbol: "gauge.with.dots.needle.67percent"; tint: Theme[root.page.totalTint]
                Layout.fillWidth: true
                Layout.preferredWidth: 1
            }
            StreamStatTile {
                objectName: "busyTile"
                title: "Cores busy"; value: root.page.busyText; detail: "above 20% this tick"
                symbol: "square.grid.3x3.fill"; tint: Theme.teal
                Layout.fillWidth: true
                Layout.preferredWidth: 1
            }
        }

        RowLayout {
            spacing: 12
            Layout.fillWidth: true
            LayoutRepeater {
                model: KeyedListModel { values: root.page.clusters }
                delegate: Rectangle {
                    id: clusterSummary
                    required property var modelData
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    implicitHeight: panel.implicitHeight + 24
                    radius: 10
                    color: Theme.alpha(Theme.quaternary, 0.4)
                    ColumnLayout {
                        id: panel
                        anchors.fill: parent
                        anchors.margins: 12
                        spacing: 6
                        RowLayout {
                            spacing: 6
                            SymbolImage {
                                symbol: clusterSummary.modelData.efficiency ? "leaf.fill" : "bolt.fill"
                                size: Theme.calloutSize
                                color: clusterSummary.modelData.efficiency ? Theme.efficiencyTint : Theme.performanceTint
                            }
                            PlainLabel { text: clusterSummary.modelData.name; font.family: Theme.fontFamily; font.pixelSize: Theme.calloutSize; font.weight: Font.DemiBold; color: Theme.primary }
                            Item { Layout.fillWidth: true }
                            PlainLabel { text: clusterSummary.modelData.averageText; font.family: Theme.fontFamily; font.pixelSize: Theme.calloutSize; color: Theme.primary }
                        }
                        Rectangle {
                            Layout.fillWidth: true
                            implicitHeight: 4
                            radius: 2
                            color: Theme.alpha(Theme.quaternary, 0.6)
                            Rectangle {
                                width: parent.width * clusterSummary.modelData.progress
                                height: parent.height
                                radius: 2
                                color: Theme[clusterSummary.modelData.bandTint]
                            }
                        }
                        PlainLabel { text: clusterSummary.modelData.cacheLine; font.family: Theme.fontFamily; font.pixelSize: Theme.captionSize; color: Theme.secondary }
                    }
                }
            }
        }

        SectionCard {
            title: "What's running on these cores"
            symbol: "list.bullet.indent"
            Layout.fillWidth: true
            CoreWorkSplitBar {
                bar: root.page.splitBar
                Layout.fillWidth: true
            }
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.alpha(Theme.primary, 0.1); opacity: 0.4 }
            RowLayout {
                spacing: 18
                Layout.fillWidth: true
                LayoutRepeater {
                    model: KeyedListModel { values: root.page.classes }
                    delegate: ColumnLayout {
                        id: classColumn
                        required property var modelData
                        spacing: 8
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.alignment: Qt.AlignTop
                        RowLayout {
                            spacing: 6
                            SymbolImage { symbol: classColumn.modelData.symbol; size: Theme.captionSize; color: Theme[classColumn.modelData.tint] }
                            PlainLabel { text: classColumn.modelData.title; font.family: Theme.fontFamily; font.pixelSize: Theme.calloutSize; font.weight: Font.DemiBold; color: Theme.primary }
                        }
                        CoreWorkList {
                            placeholder: classColumn.modelData.placeholder
                            rows: classColumn.modelData.rows
                            tint: Theme[classColumn.modelData.tint]
                            Layout.fillWidth: true
                        }
                    }
                }
            }
        }

        LayoutRepeater {
            model: KeyedListModel { values: root.page.clusters }
            delegate: StreamSection {
                id: clusterCard
                required property var modelData
                title: modelData.title
                symbol: modelData.efficiency ? "leaf" : "bolt"
                Layout.fillWidth: true
                PlainLabel {
                    visible: clusterCard.modelData.rows.length === 0
                    text: "Waiting for the first sample…"
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.calloutSize
                    color: Theme.secondary
                }
                LayoutRepeater {
                    // A core keeps its row by its number, so its bar eases from its last load.
                    model: KeyedListModel { values: clusterCard.modelData.rows; key: "id" }
                    delegate: CoreRow {
                        required property var modelData
                        core: modelData
                        tint: clusterCard.modelData.efficiency ? Theme.efficiencyTint : Theme.performanceTint
                        Layout.fillWidth: true
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: legend.implicitHeight + 24
            radius: 10
            color: Theme.alpha(Theme.quaternary, 0.3)
            ColumnLayout {
                id: legend
                anchors.fill: parent
                anchors.margins: 12
                spacing: 4
                Flow {
                    spacing: 14
                    Layout.fillWidth: true
                    CoreSwatch { tint: Theme.blue; label: "User" }
                    CoreSwatch { tint: Theme.orange; label: "System" }
                    CoreSwatch { tint: Theme.purple; label: "Nice" }
                }
                PlainLabel { text: "Core load"; font.family: Theme.fontFamily; font.pixelSize: Theme.captionSize; font.weight: Font.DemiBold; color: Theme.primary; Layout.topMargin: 6 }
                Flow {
                    spacing: 14
                    Layout.fillWidth: true
                    Repeater {
                        model: KeyedListModel { values: root.page.bands }
                        delegate: CoreSwatch { required property var modelData; tint: Theme[modelData.tint]; label: modelData.label }
                    }
                }
                PlainLabel {
                    objectName: "clusterExplanation"
                    text: root.page.explanation
                    wrapMode: Text.WordWrap
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.captionSize
                    color: Theme.secondary
                    Layout.fillWidth: true
                }
                PlainLabel {
                    text: root.page.workClassExplanation
                    wrapMode: Text.WordWrap
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.captionSize
                    color: Theme.tertiary
                    Layout.fillWidth: true
                }
            }
        }
        Item { implicitHeight: 4 }
    }
}
