pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.Hardware

// The Streams section: the audio, microphone and display tiles, the audio devices with the apps using
// audio, and the displays with what each scans out. Read-only.
ScrollView {
    id: root
    property alias audio: page.audio
    property alias displays: page.displays

    implicitWidth: 900
    implicitHeight: 700
    contentWidth: availableWidth
    clip: true
    ScrollBar.vertical.policy: ScrollBar.AlwaysOn

    StreamsPageModel { id: page }

    ColumnLayout {
        width: root.availableWidth - 32
        x: 16
        y: 16
        spacing: 18

        RowLayout {
            spacing: 12
            Layout.fillWidth: true
            StreamStatTile {
                objectName: "audioOutTile"
                title: "Audio Out"
                value: page.audioOutValue
                detail: page.audioOutDetail
                symbol: "hifispeaker.fill"
                tint: page.audioOutTint
                Layout.fillWidth: true
                Layout.preferredWidth: 1
            }
            StreamStatTile {
                objectName: "microphoneTile"
                title: "Microphone"
                value: page.microphoneValue
                detail: page.microphoneDetail
                symbol: page.microphoneSymbol
                tint: page.microphoneTint
                Layout.fillWidth: true
                Layout.preferredWidth: 1
            }
            StreamStatTile {
                objectName: "displaysTile"
                title: "Displays"
                value: page.displaysValue
                detail: page.displaysDetail
                symbol: "display"
                tint: Theme.blue
                Layout.fillWidth: true
                Layout.preferredWidth: 1
            }
        }

        StreamSection {
            title: "Audio Devices"
            symbol: "waveform"
            Layout.fillWidth: true
            ColumnLayout {
                spacing: 6
                Layout.fillWidth: true
                LayoutRepeater {
                    model: KeyedListModel { values: page.deviceRows; key: "key" }
                    delegate: ColumnLayout {
                        id: deviceItem
                        required property var modelData
                        spacing: 6
                        Layout.fillWidth: true
                        AudioDeviceRow { device: deviceItem.modelData; Layout.fillWidth: true }
                        Rectangle {
                            visible: deviceItem.modelData.divider
                            color: Theme.alpha(Theme.primary, 0.1)
                            Layout.fillWidth: true
                            Layout.preferredHeight: 1
                        }
                    }
                }
                ArcadeEmptyState {
                    objectName: "noDevices"
                    visible: !page.hasDevices
                    headline: "No outputs"
                    message: "No audio devices are connected. Plug one in and it appears here."
                    symbol: "waveform.slash"
                    tint: Theme.orange
                    Layout.fillWidth: true
                }
                Rectangle {
                    visible: page.hasClients
                    color: Theme.alpha(Theme.primary, 0.1)
                    Layout.fillWidth: true
                    Layout.preferredHeight: 1
                }
                PlainLabel {
                    visible: page.hasClients
                    text: "Apps using audio"
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.subheadlineSize
                    font.weight: Font.DemiBold
                    color: Theme.primary
                    Layout.topMargin: 2
                }
                LayoutRepeater {
                    model: KeyedListModel { values: page.clientRows; key: "key" }
                    delegate: AudioClientRow {
                        required property var modelData
                        client: modelData
                        Layout.fillWidth: true
                    }
                }
            }
        }

        StreamSection {
            title: "Displays"
            symbol: "rectangle.on.rectangle"
            Layout.fillWidth: true
            ColumnLayout {
                spacing: 6
                Layout.fillWidth: true
                LayoutRepeater {
                    model: KeyedListModel { values: page.displayRows; key: "key" }
                    delegate: ColumnLayout {
                        id: displayItem
                        required property var modelData
                        spacing: 6
                        Layout.fillWidth: true
                        DisplayRow { display: displayItem.modelData; Layout.fillWidth: true }
                        Rectangle {
                            visible: displayItem.modelData.divider
                            color: Theme.alpha(Theme.primary, 0.1)
                            Layout.fillWidth: true
                            Layout.preferredHeight: 1
                        }
                    }
                }
                PlainLabel {
                    visible: page.hasDisplays
                    text: "Scan-out bandwidth is the uncompressed pixel rate the GPU pushes to hold each mode — it is what the panel costs, not what an app is drawing."
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.captionSize
                    color: Theme.tertiary
                    wrapMode: Text.WordWrap
                    Layout.fillWidth: true
                    Layout.topMargin: 2
                }
                ArcadeEmptyState {
                    objectName: "noDisplays"
                    visible: !page.hasDisplays
                    headline: "No displays"
                    message: "No active displays were reported by the window server."
                    symbol: "rectangle.slash"
                    tint: Theme.orange
                    Layout.fillWidth: true
                }
            }
        }
    }
}
