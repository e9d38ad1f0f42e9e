pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.Network

// The Network section: the tab switcher and live figures over one of four panes. The search text lives
// here, so the Connections and Processes panes share it; a new view starts on Overview with none.
ColumnLayout {
    id: root
    objectName: "networkView"
    property NetworkMonitor network: null
    property PacketMonitor packets: null
    property int pane: 0
    property string search: ""
    // The host sets the width, so the header may follow it without feeding back into it.
    readonly property bool roomy: root.width >= 780
    spacing: 0

    NetworkMetrics { id: metrics; density: root.DensityScope.density }
    NetworkOverviewModel {
        id: overview
        network: root.network
        packets: root.packets
    }

    component Figure: RowLayout {
        id: figure
        property string symbol
        property string value
        property color tint
        spacing: 4
        SymbolImage { symbol: figure.symbol; size: Theme.caption2Size; color: figure.tint }
        LiveValue { text: figure.value; pixelSize: Theme.captionSize; tint: figure.tint; weight: Font.DemiBold }
    }

    RowLayout {
        spacing: metrics.headerSpacing
        Layout.fillWidth: true
        Layout.leftMargin: metrics.headerInsetH
        Layout.rightMargin: metrics.headerInsetH
        Layout.topMargin: metrics.headerInsetV
        Layout.bottomMargin: metrics.headerInsetV
        RowLayout {
            spacing: 0
            LayoutRepeater {
                model: [
                    { title: "Overview", symbol: "chart.xyaxis.line" },
                    { title: "Interfaces", symbol: "network" },
                    { title: "Connections", symbol: "arrow.left.arrow.right" },
                    { title: "Processes", symbol: "list.bullet" }
                ]
                delegate: Button {
                    id: tab
                    required property var modelData
                    required property int index
                    objectName: "tab_" + modelData.title
                    checkable: true
                    checked: root.pane === index
                    onClicked: root.pane = index
                    font.pixelSize: Theme.captionSize
                    background: Rectangle {
                        radius: 6
                        color: tab.checked ? Theme.alpha(Theme.accent, 0.2)
                                           : Theme.alpha(Theme.primary, tab.down ? 0.12 : tab.hovered ? 0.06 : 0)
                    }
                    contentItem: RowLayout {
                        spacing: 4
                        SymbolImage { symbol: tab.modelData.symbol; size: Theme.captionSize; color: Theme.primary }
                        PlainLabel { text: tab.modelData.title; font.pixelSize: Theme.captionSize; color: Theme.primary }
                    }
                }
            }
        }
        Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
        Figure { objectName: "figureDown"; symbol: "arrow.down"; tint: Theme.blue; value: overview.rateInText }
        Figure { objectName: "figureUp"; symbol: "arrow.up"; tint: Theme.green; value: overview.rateOutText }
        // The packet rates give way first on a narrow window; the Overview's tiles still show them. They come
        // and go as one group, so the row never places them anew among the other figures.
        RowLayout {
            objectName: "packetFigures"
            visible: root.roomy
            spacing: metrics.headerSpacing
            Rectangle { implicitWidth: 1; implicitHeight: 14; color: Theme.quaternary }
            Figure { symbol: "square.stack.3d.down.right"; tint: Theme.networkTint; value: overview.packetsInText }
            Figure { symbol: "square.stack.3d.up"; tint: Theme.teal; value: overview.packetsOutText }
        }
        LiveDot {
            objectName: "samplingDot"
            tint: Theme.green
            active: overview.sampling
            size: 6
            HoverHandler { id: dotHover }
            PlainToolTip { visible: dotHover.hovered; text: overview.samplingText }
        }
    }
    Rectangle { implicitHeight: 1; color: Theme.quaternary; Layout.fillWidth: true }

    StackLayout {
        objectName: "paneArea"
        currentIndex: root.pane
        Layout.fillWidth: true
        Layout.fillHeight: true
        NetworkOverviewPane { model: overview; opacity: root.pane === 0 ? 1 : 0; Behavior on opacity { enabled: !Motion.still; EaseAnimation {} } }
        NetworkInterfacesPane { packets: root.packets; opacity: root.pane === 1 ? 1 : 0; Behavior on opacity { enabled: !Motion.still; EaseAnimation {} } }
        NetworkConnectionsPane {
            objectName: "connectionsPane"
            network: root.network
            search: root.search
            onSearchEdited: (text) => root.search = text
            opacity: root.pane === 2 ? 1 : 0
            Behavior on opacity { enabled: !Motion.still; EaseAnimation {} }
        }
        NetworkProcessesPane {
            objectName: "processesPane"
            network: root.network
            search: root.search
            onSearchEdited: (text) => root.search = text
            opacity: root.pane === 3 ? 1 : 0
            Behavior on opacity { enabled: !Motion.still; EaseAnimation {} }
        }
    }
}
