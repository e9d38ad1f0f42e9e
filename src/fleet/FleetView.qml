pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.Fleet

// The Fleet section: pairing (token, switch, server status, privacy note), the pooled totals of the live
// peers, and the computers discovery has found. The texts come from FleetSection.
ScrollView {
    id: root
    property alias monitor: section.monitor
    property alias broadcaster: section.broadcaster
    readonly property FleetSection section: section

    implicitWidth: 900
    implicitHeight: 700
    contentWidth: availableWidth
    clip: true
    ScrollBar.vertical.policy: ScrollBar.AlwaysOn

    FleetSection { id: section }

    // Each time the section comes on screen the stored token fills the field.
    function appear() { section.appearLater() }
    Component.onCompleted: section.appearLater()

    ColumnLayout {
        width: root.availableWidth - 32
        x: 16
        y: 16
        spacing: 18

        StreamSection {
            title: "Pairing"
            symbol: "key.horizontal"
            Layout.fillWidth: true
            ColumnLayout {
                spacing: 8
                Layout.fillWidth: true
                PlainLabel {
                    text: section.introText
                    font.pixelSize: Theme.calloutSize
                    color: Theme.secondary
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                RowLayout {
                    spacing: 8
                    TextField {
                        id: tokenField
                        objectName: "tokenField"
                        echoMode: TextInput.Password
                        placeholderText: section.tokenPlaceholder
                        placeholderTextColor: Theme.tertiary
                        text: section.fleetToken
                        // Nothing typed before the stored token is in could be saved.
                        enabled: section.tokenLoaded
                        Layout.preferredWidth: 320
                        Layout.maximumWidth: 320
                        onTextEdited: section.editToken(tokenField.text)
                        onAccepted: section.submitToken()
                    }
                    Button {
                        objectName: "generateButton"
                        text: "Generate"
                        enabled: section.tokenLoaded
                        onClicked: section.generate()
                    }
                    Button {
                        objectName: "copyButton"
                        text: "Copy"
                        enabled: section.controlsEnabled
                        onClicked: section.copy()
                    }
                }
                PlainLabel {
                    objectName: "keyringWait"
                    visible: section.waitingForKeyring
                    text: section.keyringWaitText
                    font.pixelSize: Theme.captionSize
                    color: Theme.secondary
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                Rectangle { color: Theme.quaternary; implicitHeight: 1; Layout.fillWidth: true }
                Switch {
                    id: broadcastSwitch
                    objectName: "broadcastSwitch"
                    text: "Broadcast this computer's stats to paired computers"
                    checked: section.broadcastEnabled
                    enabled: section.controlsEnabled
                    onToggled: section.broadcastEnabled = broadcastSwitch.checked
                    hoverEnabled: true
                    PlainToolTip {
                        visible: broadcastSwitch.hovered
                        text: section.broadcastHelp
                    }
                }
                RowLayout {
                    spacing: 6
                    Rectangle {
                        implicitWidth: 7
                        implicitHeight: 7
                        radius: 3.5
                        color: section.broadcasting ? Theme.green : Theme.secondary
                    }
                    PlainLabel {
                        objectName: "broadcastStatus"
                        text: section.broadcastStatus
                        font.pixelSize: Theme.captionSize
                        color: Theme.secondary
                    }
                }
                PlainLabel {
                    objectName: "serverError"
                    visible: section.serverError !== ""
                    text: section.serverError
                    font.pixelSize: Theme.captionSize
                    color: Theme.ink(Theme.red)
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                PlainLabel {
                    text: section.privacyNote
                    font.pixelSize: Theme.captionSize
                    color: Theme.tertiary
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }
        }

        RowLayout {
            objectName: "totalsRow"
            visible: section.showTotals
            spacing: 12
            Layout.fillWidth: true
            StreamStatTile {
                title: "Live peers"
                value: section.livePeersValue
                detail: section.livePeersDetail
                symbol: "macpro.gen3"
                tint: Theme.green
                Layout.fillWidth: true
                Layout.preferredWidth: 1
            }
            StreamStatTile {
                title: "Fleet CPU"
                value: section.fleetCPUValue
                detail: "average across live peers"
                symbol: "cpu"
                tint: Theme.orange
                Layout.fillWidth: true
                Layout.preferredWidth: 1
            }
            StreamStatTile {
                title: "Fleet memory"
                value: section.fleetMemoryValue
                detail: section.fleetMemoryDetail
                symbol: "memorychip"
                tint: Theme.purple
                Layout.fillWidth: true
                Layout.preferredWidth: 1
            }
        }

        StreamSection {
            title: "Machines"
            symbol: "network"
            Layout.fillWidth: true
            ColumnLayout {
                id: machines
                spacing: 8
                Layout.fillWidth: true
                PlainLabel {
                    objectName: "discoveryError"
                    visible: section.discoveryError !== ""
                    text: section.discoveryError
                    font.pixelSize: Theme.captionSize
                    color: Theme.ink(Theme.orange)
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                Flow {
                    id: grid
                    objectName: "memberGrid"
                    visible: section.cards.length > 0
                    // Adaptive columns: as many of at least 288 points as fit, 12 apart, each at most 424 wide.
                    readonly property int columns: Math.max(1, Math.floor((machines.width + 12) / 300))
                    readonly property real cardWidth: Math.min(424, (machines.width - (grid.columns - 1) * 12) / grid.columns)
                    spacing: 12
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Repeater {
                        model: KeyedListModel { values: section.cards; key: "id" }
                        delegate: FleetMemberCard {
                            required property var modelData
                            member: modelData
                            width: grid.cardWidth
                        }
                    }
                }
                ColumnLayout {
                    visible: section.cards.length === 0
                    spacing: 4
                    Layout.fillWidth: true
                    PlainLabel {
                        objectName: "discoveryStatus"
                        text: section.discoveryStatus
                        color: Theme.secondary
                    }
                    PlainLabel {
                        text: section.emptyHint
                        font.pixelSize: Theme.captionSize
                        color: Theme.tertiary
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                }
            }
        }
    }
}
