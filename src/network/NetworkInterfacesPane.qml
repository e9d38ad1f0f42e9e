import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.Network

// Not bound: the card's Loader builds the accessory Component declared here.

// One card per interface, the idle switch and the footnote.
ScrollView {
    id: root
    property alias packets: interfaces.packets
    readonly property NetworkInterfacesModel model: interfaces
    contentWidth: availableWidth

    NetworkInterfacesModel { id: interfaces }
    NetworkMetrics { id: metrics; density: root.DensityScope.density }

    component TrafficColumn: ColumnLayout {
        id: column
        property string title
        property string symbol
        property string packetRate
        property string byteRate
        property var history: []
        property string lifetime
        property color tint: Theme.teal
        property int sparklineHeight: 20
        spacing: 3
        Layout.fillWidth: true
        CardLabel { text: column.title; symbol: column.symbol }
        LiveValue { text: column.packetRate; pixelSize: Theme.calloutSize; weight: Font.DemiBold; tint: column.tint }
        LiveValue { text: column.byteRate; pixelSize: Theme.caption2Size; weight: Font.Medium; tint: Theme.secondary }
        Sparkline {
            values: column.history
            tint: Theme.teal
            filled: true
            Layout.fillWidth: true
            Layout.preferredHeight: column.sparklineHeight
        }
        PlainLabel { text: column.lifetime; font.pixelSize: Theme.caption2Size; color: Theme.tertiary }
    }

    component InterfaceCard: SectionCard {
        id: card
        required property var modelData
        objectName: "interfaceCard_" + modelData.key
        title: modelData.title
        symbol: modelData.symbol
        Layout.fillWidth: true
        NetworkMetrics { id: cardMetrics; density: card.DensityScope.density }
        // The card's Loader builds the chips in this file's context, where `card` resolves; the linter
        // cannot see through an unbound Component.
        // qmllint disable unqualified
        accessory: Component {
            RowLayout {
                spacing: 5
                StatusChip { visible: card.modelData.active; text: "Active"; tint: Theme.green }
                StatusChip { text: card.modelData.kindLabel; tint: Theme.tint(card.modelData.kindTint) }
                StatusChip { visible: card.modelData.speedText !== ""; text: card.modelData.speedText; tint: Theme.secondary }
                StatusChip { text: card.modelData.mtuText; tint: Theme.secondary }
                StatusChip { visible: card.modelData.notInTotal; text: "Not in total"; tint: Theme.secondary }
            }
        }
        // qmllint enable unqualified
        RowLayout {
            spacing: cardMetrics.trafficSpacing
            Layout.fillWidth: true
            TrafficColumn {
                title: "In"; symbol: "arrow.down"; tint: Theme.networkTint
                sparklineHeight: cardMetrics.sparklineHeight
                packetRate: card.modelData.inPackets; byteRate: card.modelData.inBytes
                history: card.modelData.inHistory; lifetime: card.modelData.inLifetime
            }
            Rectangle { implicitWidth: 1; implicitHeight: cardMetrics.trafficDivider; color: Theme.quaternary }
            TrafficColumn {
                title: "Out"; symbol: "arrow.up"; tint: Theme.teal
                sparklineHeight: cardMetrics.sparklineHeight
                packetRate: card.modelData.outPackets; byteRate: card.modelData.outBytes
                history: card.modelData.outHistory; lifetime: card.modelData.outLifetime
            }
        }
        ColumnLayout {
            visible: card.modelData.hasLinkUse
            spacing: 2
            Layout.fillWidth: true
            RowLayout {
                Layout.fillWidth: true
                PlainLabel { text: "Link use"; font.pixelSize: Theme.caption2Size; color: Theme.secondary }
                Item { Layout.fillWidth: true }
                LiveValue { text: card.modelData.linkUseText; pixelSize: Theme.caption2Size; weight: Font.Medium; tint: Theme.secondary }
            }
            MeterBar {
                fraction: card.modelData.linkUseFraction
                tint: Theme.tint(card.modelData.linkUseTint)
                Layout.fillWidth: true
                Layout.preferredHeight: 4
            }
        }
        Rectangle { visible: card.modelData.hasFaults; implicitHeight: 1; color: Theme.quaternary; Layout.fillWidth: true }
        RowLayout {
            visible: card.modelData.hasFaults
            spacing: cardMetrics.trafficSpacing
            LayoutRepeater {
                model: KeyedListModel { values: card.modelData.faults; key: "label" }
                delegate: ColumnLayout {
                    id: fault
                    required property var modelData
                    spacing: 1
                    PlainLabel { text: fault.modelData.label; font.pixelSize: Theme.caption2Size; color: Theme.secondary }
                    LiveValue { text: fault.modelData.value; pixelSize: Theme.captionSize; weight: Font.DemiBold; tint: Theme.tint(fault.modelData.tint) }
                }
            }
            Item { Layout.fillWidth: true }
        }
        Rectangle { visible: card.modelData.addresses !== ""; implicitHeight: 1; color: Theme.quaternary; Layout.fillWidth: true }
        TextEdit {
            visible: card.modelData.addresses !== ""
            text: card.modelData.addresses
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            font.family: "monospace"
            font.pixelSize: Theme.caption2Size
            color: Theme.secondary
            Layout.fillWidth: true
        }
    }

    ColumnLayout {
        width: root.availableWidth - 2 * metrics.inset
        x: metrics.inset
        spacing: metrics.blockSpacing

        Item { implicitHeight: metrics.inset - metrics.blockSpacing }
        PlainLabel {
            objectName: "readingText"
            visible: interfaces.reading
            text: "Reading interface counters…"
            color: Theme.secondary
        }
        LayoutRepeater {
            model: KeyedListModel { values: interfaces.cards; key: "key" }
            delegate: InterfaceCard {}
        }
        Switch {
            objectName: "idleSwitch"
            visible: interfaces.idleSwitchShown
            checked: interfaces.showIdle
            text: interfaces.idleSwitchText
            font.pixelSize: Theme.captionSize
            onToggled: interfaces.showIdle = checked
        }
        NetworkFootnote {
            counting: interfaces.footnoteCounting
            excluded: interfaces.footnoteExcluded
            sockets: interfaces.footnoteSockets
            Layout.fillWidth: true
        }
        Item { implicitHeight: 0 }
    }
}
