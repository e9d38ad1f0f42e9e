pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.AIUsage
import Kestrova.Cleanup
import Kestrova.Overview
import Kestrova.Hardware
import Kestrova.Network
import Kestrova.Menubar
import Kestrova.Progression

// The tray popover's content: until the agreement is accepted only a prompt that leads to the dashboard;
// then the header, the stat rows and the action list. It asks its host for everything it does.
Item {
    id: root
    objectName: "menuBarView"
    property SystemMonitor monitor
    property NetworkMonitor network
    property PacketMonitor packets
    property CacheManager cache
    property TokenLedger ledger
    property ProviderUsageMonitor providerUsage
    property MemoryCleaner cleaner
    property SensorsMonitor sensors
    // The progression engine behind the header's level tag; no tag without one.
    property RigProgress rig: null
    property bool accepted: false
    property int density: DensityScope.density
    readonly property bool compact: density === UIDensity.Compact
    readonly property int contentWidth: !accepted ? 280 : compact ? 300 : 322

    // A stat row's section, an action row's command ("overview", "floating", "quit", …), the refresh
    // button and the gate's button.
    signal sectionRequested(string section)
    signal commandRequested(string command)
    signal refreshRequested()
    signal dashboardRequested()

    implicitWidth: contentWidth
    implicitHeight: accepted ? panel.implicitHeight : gate.implicitHeight

    MenuBarStatsModel {
        id: stats
        monitor: root.monitor
        network: root.network
        packets: root.packets
        cache: root.cache
        ledger: root.ledger
        providerUsage: root.providerUsage
        cleaner: root.cleaner
        sensors: root.sensors
    }

    MemoryCleanerOutcome {
        id: cleanerOutcome
        cleaner: root.cleaner
    }

    ColumnLayout {
        id: gate
        objectName: "agreementGate"
        visible: !root.accepted
        width: 280
        spacing: 10
        Item { implicitHeight: 10 }
        PlainLabel {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            text: "Review the agreement to start using Kestrova."
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.calloutSize
            color: Theme.primary
        }
        Button {
            objectName: "gateOpenButton"
            Layout.alignment: Qt.AlignHCenter
            text: "Open Kestrova"
            highlighted: true
            onClicked: root.dashboardRequested()
        }
        Item { implicitHeight: 10 }
    }

    ColumnLayout {
        id: panel
        objectName: "popoverPanel"
        visible: root.accepted
        width: root.contentWidth
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: root.compact ? 7 : 10
            Layout.rightMargin: root.compact ? 7 : 10
            Layout.topMargin: root.compact ? 5 : 7
            Layout.bottomMargin: root.compact ? 5 : 7
            spacing: 6
            PlainLabel {
                text: "Kestrova"
                font.family: Theme.fontFamily
                font.pixelSize: Theme.subheadlineSize
                font.weight: Font.DemiBold
                color: Theme.primary
            }
            LiveDot {
                objectName: "samplingDot"
                tint: Theme.green
                size: 6
                active: stats.isLoading
                readonly property string help: stats.isLoading ? "Sampling now" : "Idle between samples"
                ToolTip.text: help
                ToolTip.visible: dotHover.hovered
                HoverHandler { id: dotHover }
            }
            Item { Layout.fillWidth: true }
            PopoverLevelChip {
                visible: root.rig !== null
                rig: root.rig
            }
            ToolButton {
                id: refreshNow
                objectName: "refreshNow"
                icon.width: 12
                icon.height: 12
                implicitWidth: 24
                implicitHeight: 24
                Accessible.name: "Refresh now"
                ToolTip.text: "Refresh now"
                ToolTip.visible: hovered
                contentItem: SymbolImage { symbol: "arrow.clockwise"; size: 12; color: Theme.primary }
                // Borderless: a fill only under the pointer or a press.
                background: Rectangle {
                    radius: 5
                    color: refreshNow.down ? Theme.alpha(Theme.primary, 0.14)
                                           : refreshNow.hovered ? Theme.alpha(Theme.primary, 0.08) : "transparent"
                }
                onClicked: root.refreshRequested()
            }
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.alpha(Theme.primary, 0.1) }
        ColumnLayout {
            objectName: "statRows"
            Layout.fillWidth: true
            Layout.margins: root.compact ? 7 : 10
            spacing: root.compact ? 4 : 7
            LayoutRepeater {
                model: KeyedListModel { values: stats.rows; key: "title" }
                delegate: StatRow {
                    required property var modelData
                    Layout.fillWidth: true
                    row: modelData
                    density: root.density
                    onClicked: root.sectionRequested(modelData.section)
                }
            }
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.alpha(Theme.primary, 0.1) }
        ColumnLayout {
            objectName: "actionRows"
            Layout.fillWidth: true
            Layout.margins: root.compact ? 7 : 10
            spacing: 1
            // The memory boost: a progress ring while it runs, the cleaner's status when it has one.
            Item {
                objectName: "memoryRow"
                Layout.fillWidth: true
                implicitHeight: memoryLine.implicitHeight + 6
                Rectangle {
                    anchors.fill: parent
                    radius: 6
                    color: Theme.alpha(Theme.accent, 0.15)
                    visible: memoryHover.hovered && !stats.boosting
                }
                RowLayout {
                    id: memoryLine
                    anchors.fill: parent
                    anchors.leftMargin: 7
                    anchors.rightMargin: 7
                    anchors.topMargin: 3
                    anchors.bottomMargin: 3
                    spacing: 8
                    BusyIndicator {
                        visible: stats.boosting
                        running: stats.boosting
                        Layout.preferredWidth: 18
                        Layout.preferredHeight: 18
                    }
                    SymbolImage {
                        visible: !stats.boosting
                        symbol: "memorychip"
                        size: Theme.bodySize
                        color: Theme.secondary
                        Layout.preferredWidth: 18
                        Layout.preferredHeight: Theme.bodySize
                    }
                    PlainLabel {
                        Layout.fillWidth: true
                        text: stats.memoryRowText
                        elide: Text.ElideRight
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.bodySize
                        color: Theme.primary
                    }
                }
                HoverHandler { id: memoryHover }
                TapHandler { onTapped: stats.boost() }
            }
            LayoutRepeater {
                model: stats.actionRows
                delegate: MenuActionRow {
                    required property var modelData
                    Layout.fillWidth: true
                    objectName: "action_" + modelData.command
                    icon: modelData.icon
                    title: modelData.title
                    shortcut: modelData.shortcut
                    onClicked: root.commandRequested(modelData.command)
                }
            }
        }
    }

    // A boost that freed memory shows its chip at the top of the popover, over the rows.
    ReportsActionResult {
        objectName: "cleanerResult"
        anchors.fill: panel
        visible: root.accepted
        reported: cleanerOutcome.outcome
    }
}
