pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kestrova.UI

// One process that plays or records: its icon and name with what it does, a note for well-known system
// clients, and for a recording process the one line of what it writes.
ColumnLayout {
    id: root
    required property var client
    spacing: 3

    RowLayout {
        spacing: 8
        Layout.fillWidth: true
        Layout.topMargin: 2
        AppIconView {
            url: root.client.iconUrl
            size: 16
        }
        PlainLabel {
            objectName: "clientName"
            text: root.client.name
            font.family: Theme.fontFamily
            font.pixelSize: Theme.calloutSize
            color: Theme.primary
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
        RowLayout {
            visible: root.client.playing
            spacing: 4
            SymbolImage { symbol: "speaker.wave.2.fill"; color: Theme.green; size: Theme.calloutSize }
            PlainLabel {
                objectName: "clientPlaying"
                text: "Playing"
                font.family: Theme.fontFamily
                font.pixelSize: Theme.calloutSize
                color: Theme.ink(Theme.green)
            }
        }
        RowLayout {
            visible: root.client.recording
            spacing: 4
            SymbolImage { symbol: "mic.fill"; color: root.client.recordingTint; size: Theme.calloutSize }
            PlainLabel {
                objectName: "clientRecording"
                text: root.client.recordingText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.calloutSize
                color: Theme.ink(root.client.recordingTint)
            }
        }
    }
    PlainLabel {
        visible: root.client.note !== ""
        text: root.client.note
        font.family: Theme.fontFamily
        font.pixelSize: Theme.caption2Size
        color: Theme.secondary
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
    }
    RowLayout {
        id: detail
        visible: root.client.detailKind !== "none"
        spacing: 5
        Layout.fillWidth: true
        Layout.bottomMargin: 2
        SymbolImage { symbol: root.client.detailSymbol; color: root.client.detailTint; size: Theme.caption2Size }
        PlainLabel {
            objectName: "clientDetail"
            text: root.client.detailText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption2Size
            color: Theme.ink(root.client.detailTint)
            maximumLineCount: 1
            elide: Text.ElideMiddle
            Layout.maximumWidth: 420
            MouseArea {
                id: hover
                anchors.fill: parent
                hoverEnabled: root.client.detailToolTip !== ""
                acceptedButtons: Qt.NoButton
            }
            PlainToolTip {
                visible: hover.containsMouse
                text: root.client.detailToolTip
            }
        }
        PlainLabel {
            visible: root.client.detailRate !== ""
            text: root.client.detailRate
            font.family: Theme.fontFamily
            font.pixelSize: Theme.caption2Size
            color: Theme.ink(root.client.detailTint)
        }
    }
}
