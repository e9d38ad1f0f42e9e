pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.AIUsage
import Kestrova.Disks
import Kestrova.Hardware
import Kestrova.Menubar
import Kestrova.Network
import Kestrova.BenchmarkViews

// The floating panel's root view: the header with the load verdict and the live CPU figure, the opacity
// row, the current page, and a footer whose controls show while the pointer is over the panel.
Item {
    id: root
    property SystemMonitor monitor
    property NetworkMonitor network
    property PacketMonitor packets
    property PowerMonitor power
    property TokenLedger ledger
    property DriveMonitor drives
    property BenchmarkEngine benchmarks
    property Navigation appState
    property int density: DensityScope.density
    // Set by the window from the desktop's transparency preference.
    property bool reduceTransparency: false
    readonly property bool compact: root.density === UIDensity.Compact
    property bool hoveringChrome: false
    property bool showingOpacity: false
    readonly property bool wide: figures.footerShowsTexts(root.width)
    readonly property alias model: figures

    FloatingMonitorModel {
        id: figures
        monitor: root.monitor
        network: root.network
        packets: root.packets
        power: root.power
        ledger: root.ledger
        drives: root.drives
        reduceTransparency: root.reduceTransparency
    }

    HoverHandler {
        id: hover
        onHoveredChanged: {
            if (root.hoveringChrome !== hover.hovered) root.hoveringChrome = hover.hovered
        }
    }

    ColumnLayout {
        id: stack
        anchors.fill: parent
        anchors.topMargin: 18
        anchors.leftMargin: root.compact ? 10 : 12
        anchors.rightMargin: root.compact ? 10 : 12
        anchors.bottomMargin: root.compact ? 10 : 12
        spacing: root.compact ? 8 : 10

        // Header
        RowLayout {
            spacing: 6
            Layout.fillWidth: true
            LiveDot {
                tint: Theme.green
                active: figures.isLoading
                size: 6
                Layout.alignment: Qt.AlignTop
            }
            // The title column gives way on a narrow panel (its texts elide); the CPU figure never does.
            ColumnLayout {
                spacing: 1
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                PlainLabel {
                    text: figures.title
                    font.pixelSize: Theme.calloutSize
                    font.weight: Font.DemiBold
                    color: SurfacePalette.label
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                PlainLabel {
                    visible: !figures.isBenchmarkPage
                    text: figures.verdict
                    font.pixelSize: 10
                    font.weight: Font.Medium
                    color: SurfacePalette.muted
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
            }
            LiveValue {
                darkGround: true
                objectName: "headerCpu"
                Layout.minimumWidth: implicitWidth
                text: figures.cpuText
                pixelSize: Theme.calloutSize
                tint: Theme.tint(figures.readoutTint)
                weight: Font.DemiBold
            }
            AbstractButton {
                id: opacityButton
                objectName: "opacityButton"
                implicitWidth: 32
                implicitHeight: 28
                Accessible.name: "Panel opacity"
                Accessible.description: figures.effectiveOpacityText
                Accessible.selected: root.showingOpacity
                ToolTip.text: "Panel opacity"
                ToolTip.visible: hovered
                ToolTip.delay: 600
                contentItem: PanelGlyph {
                    symbol: "circle.lefthalf.filled"
                    color: root.showingOpacity ? Theme.accent : SurfacePalette.muted
                }
                background: null
                onClicked: root.showingOpacity = !root.showingOpacity
            }
            AbstractButton {
                objectName: "closeButton"
                implicitWidth: 32
                implicitHeight: 28
                Accessible.name: "Close the floating monitor"
                ToolTip.text: "Close the floating monitor"
                ToolTip.visible: hovered
                ToolTip.delay: 600
                contentItem: PanelGlyph { symbol: "xmark.circle.fill" }
                background: null
                onClicked: figures.close()
            }
        }

        // Opacity row: it enters and leaves as a move from the top edge with a fade. The row grows from
        // no height while its content, held to the bottom edge, slides down into view.
        Item {
            id: opacityRow
            objectName: "opacityRow"
            readonly property real fullHeight: opacityLine.implicitHeight + 12
            visible: opacity > 0
            clip: true
            Layout.fillWidth: true
            property real shownHeight: root.showingOpacity ? fullHeight : 0
            Layout.preferredHeight: shownHeight
            opacity: root.showingOpacity ? 1 : 0
            Behavior on shownHeight { enabled: !Motion.still; SnappySpringAnimation {} }
            Behavior on opacity { enabled: !Motion.still; SnappySpringAnimation {} }
            ToolTip.text: "How much of the desktop shows through behind the panel. The readouts stay fully opaque."
            ToolTip.visible: rowHover.hovered
            ToolTip.delay: 600
            HoverHandler { id: rowHover }
            Item {
                id: opacityContent
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: opacityRow.fullHeight
                ArcadeShape {
                    anchors.fill: parent
                    cut: 5
                    fillColor: Theme.alpha(SurfacePalette.well, 0.92)
                }
                RowLayout {
                    id: opacityLine
                    anchors.fill: parent
                    anchors.leftMargin: 8
                    anchors.rightMargin: 8
                    anchors.topMargin: 6
                    anchors.bottomMargin: 6
                    spacing: 8
                    SymbolImage {
                        symbol: "circle.lefthalf.filled"
                        size: 11
                        color: SurfacePalette.muted
                        Layout.preferredWidth: 11
                        Layout.preferredHeight: 11
                    }
                    PlainLabel {
                        text: "OPACITY"
                        font.pixelSize: 10
                        font.weight: Font.DemiBold
                        font.letterSpacing: 0.5
                        color: SurfacePalette.muted
                    }
                    PlainLabel {
                        visible: figures.reduceTransparency
                        text: "Solid — high contrast is on, or no compositing manager is running"
                        font.pixelSize: 10
                        color: SurfacePalette.muted
                        wrapMode: Text.Wrap
                        Layout.minimumWidth: 120
                        Layout.fillWidth: true
                    }
                    Slider {
                        id: opacitySlider
                        objectName: "opacitySlider"
                        visible: !figures.reduceTransparency
                        from: 0.35
                        to: 1
                        value: figures.groundOpacity
                        Accessible.name: "Panel opacity"
                        Accessible.description: figures.sliderOpacityText
                        Layout.fillWidth: true
                        onMoved: figures.groundOpacity = opacitySlider.value
                    }
                    PlainLabel {
                        visible: !figures.reduceTransparency
                        text: figures.effectiveOpacityText
                        font.pixelSize: 11
                        font.weight: Font.Medium
                        color: SurfacePalette.label
                        horizontalAlignment: Text.AlignRight
                        Layout.preferredWidth: 38
                    }
                }
            }
        }

        // Page
        // The page takes the height between header and footer; when the panel is too short for it, it
        // scrolls there, so the footer's controls stay in reach.
        Flickable {
            id: pageArea
            objectName: "pageArea"
            clip: true
            // Shapes ignore the clip under the software renderer; a layer crops them while the page scrolls.
            // That renderer does not redraw the layer when only a shape inside it changes (a chip's fill), so
            // a new choice on the benchmark page builds the layer anew.
            property bool relayering: false
            layer.enabled: pageArea.interactive && !pageArea.relayering
            Connections {
                target: benchmark.model
                function onSettingsChanged() {
                    pageArea.relayering = true
                    relayer.restart()
                }
            }
            Timer {
                id: relayer
                interval: 0
                onTriggered: pageArea.relayering = false
            }
            contentWidth: pageArea.width
            contentHeight: figures.isBenchmarkPage ? benchmark.implicitHeight : monitorPage.implicitHeight
            interactive: pageArea.contentHeight > pageArea.height
            boundsBehavior: Flickable.StopAtBounds
            Layout.fillWidth: true
            Layout.fillHeight: true
            FloatingMonitorPage {
                id: monitorPage
                objectName: "monitorPage"
                visible: !figures.isBenchmarkPage
                width: pageArea.width
                model: figures
                columns: figures.columnCount(root.width)
                busiestMayShow: figures.busiestMayShow(root.height)
                compact: root.compact
            }
            FloatingBenchmarkPage {
                id: benchmark
                objectName: "benchmarkPage"
                visible: figures.isBenchmarkPage
                width: pageArea.width
                compact: figures.benchmarkCompact(pageArea.width)
                benchmarks: root.benchmarks
                monitor: root.monitor
                appState: root.appState
                onShowMainRequested: figures.openDashboard()
            }
        }

        // Footer: the full controls while hovering, a quiet strip otherwise.
        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 40
            RowLayout {
                id: fullFooter
                objectName: "fullFooter"
                anchors.fill: parent
                spacing: 6
                opacity: root.hoveringChrome ? 1 : 0
                visible: opacity > 0
                Behavior on opacity { enabled: !Motion.still; SnappySpringAnimation {} }
                AbstractButton {
                    objectName: "pinToggle"
                    checkable: true
                    checked: figures.alwaysOnTop
                    Accessible.name: "Keep panel on top"
                    ToolTip.text: "Keep the panel above other windows"
                    ToolTip.visible: hovered
                    ToolTip.delay: 600
                    background: null
                    contentItem: PanelControl {
                        symbol: figures.alwaysOnTop ? "pin.fill" : "pin.slash"
                        text: root.wide ? "Pin" : ""
                        active: figures.alwaysOnTop
                    }
                    onToggled: figures.alwaysOnTop = checked
                }
                AbstractButton {
                    objectName: "processesToggle"
                    visible: !figures.isBenchmarkPage
                    checkable: true
                    checked: figures.showProcesses
                    Accessible.name: "Show busiest processes"
                    ToolTip.text: "Show the busiest processes"
                    ToolTip.visible: hovered
                    ToolTip.delay: 600
                    background: null
                    contentItem: PanelControl {
                        symbol: "list.bullet"
                        text: root.wide ? "Processes" : ""
                        active: figures.showProcesses
                    }
                    onToggled: figures.showProcesses = checked
                }
                AbstractButton {
                    objectName: "dashboardButton"
                    Accessible.name: "Open dashboard"
                    ToolTip.text: "Open the dashboard"
                    ToolTip.visible: hovered
                    ToolTip.delay: 600
                    background: null
                    contentItem: PanelControl {
                        symbol: "square.grid.2x2"
                        text: root.wide ? "Dashboard" : ""
                    }
                    onClicked: figures.openDashboard()
                }
                Item { Layout.fillWidth: true }
                LayoutRepeater {
                    model: figures.pages
                    delegate: AbstractButton {
                        id: pageButton
                        required property var modelData
                        objectName: "pageButton_" + pageButton.modelData.raw
                        readonly property bool current: (figures.isBenchmarkPage ? "benchmark" : "monitor") === pageButton.modelData.raw
                        Accessible.name: pageButton.modelData.title
                        Accessible.selected: pageButton.current
                        ToolTip.text: pageButton.modelData.title
                        ToolTip.visible: hovered
                        ToolTip.delay: 600
                        background: null
                        contentItem: PanelControl {
                            symbol: pageButton.modelData.symbol
                            text: root.wide ? pageButton.modelData.title : ""
                            active: pageButton.current
                        }
                        onClicked: figures.pageRaw = pageButton.modelData.raw
                    }
                }
            }
            RowLayout {
                objectName: "quietFooter"
                anchors.fill: parent
                spacing: 6
                opacity: root.hoveringChrome ? 0 : 1
                visible: opacity > 0
                Behavior on opacity { enabled: !Motion.still; SnappySpringAnimation {} }
                SymbolImage {
                    symbol: figures.alwaysOnTop ? "pin.fill" : "pin.slash"
                    size: 11
                    color: SurfacePalette.dim
                    Layout.leftMargin: 4
                    Layout.preferredWidth: 11
                    Layout.preferredHeight: 11
                }
                SymbolImage {
                    symbol: "ellipsis"
                    size: 11
                    color: SurfacePalette.dim
                    Layout.preferredWidth: 11
                    Layout.preferredHeight: 11
                }
                Item { Layout.fillWidth: true }
                Row {
                    spacing: 3
                    Layout.rightMargin: 5
                    Accessible.ignored: true
                    Repeater {
                        model: figures.pages
                        delegate: Rectangle {
                            id: dot
                            required property var modelData
                            width: 5
                            height: 5
                            radius: 2.5
                            color: Theme.alpha(SurfacePalette.muted,
                                               ((figures.isBenchmarkPage ? "benchmark" : "monitor") === dot.modelData.raw) ? 0.8 : 0.25)
                        }
                    }
                }
            }
        }
    }
}
