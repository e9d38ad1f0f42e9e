import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI

// One drive of the Drives section, drawn from its card value: the chips, the two stat lines with the
// peak, the read/write chart, the transfer row and the volumes, the system ones folded away at first.
// (No bound components here: the card's header loads the chip row declared below.)
SectionCard {
    id: card
    required property var modelData
    readonly property var chips: modelData.chips
    property bool systemVolumesShown: false

    title: modelData.title
    symbol: modelData.symbol
    accessory: Component {
        Row {
            objectName: "driveChips"
            spacing: 6
            Repeater {
                // The header's Loader builds this row outside the card's scope, which the linter cannot follow.
                model: card.chips // qmllint disable unqualified
                delegate: StatusChip {
                    id: chip
                    required property var modelData
                    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                    text: chip.modelData.text
                    tint: chip.modelData.tint
                }
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 14
        ColumnLayout {
            Layout.preferredWidth: 210
            Layout.maximumWidth: 210
            Layout.alignment: Qt.AlignTop
            spacing: 8
            DriveStatLine { line: card.modelData.read }
            DriveStatLine { line: card.modelData.write }
            PlainLabel {
                objectName: "peakLine"
                text: card.modelData.peakText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.caption2Size
                color: Theme.tertiary
            }
        }
        Rectangle { implicitWidth: 1; implicitHeight: 54; color: Theme.quaternary; Layout.alignment: Qt.AlignTop }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 2
            NetworkThroughputChart {
                objectName: "driveChart"
                Layout.fillWidth: true
                Layout.preferredHeight: 54
                downloadValues: card.modelData.readHistory
                uploadValues: card.modelData.writeHistory
                downloadColor: Theme.blue
                uploadColor: Theme.orange
            }
            PlainLabel {
                text: card.modelData.samplesText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.caption2Size
                color: Theme.tertiary
            }
        }
    }

    Rectangle { visible: card.modelData.hasTransfer; Layout.fillWidth: true; implicitHeight: 1; color: Theme.quaternary }
    DriveTransferRow {
        visible: card.modelData.hasTransfer
        Layout.fillWidth: true
        transfer: card.modelData.transfer
    }

    Rectangle { visible: card.modelData.hasVolumes; Layout.fillWidth: true; implicitHeight: 1; color: Theme.quaternary }
    LayoutRepeater {
        model: card.modelData.primaryVolumes
        delegate: DriveVolumeRow {
            Layout.fillWidth: true
        }
    }
    ColumnLayout {
        objectName: "systemVolumes"
        visible: card.modelData.systemLabel !== ""
        Layout.fillWidth: true
        spacing: 4
        // A button, so the disclosure takes keyboard focus and opens with Space or Return too.
        AbstractButton {
            id: disclosure
            objectName: "systemVolumesDisclosure"
            focusPolicy: Qt.StrongFocus
            padding: 2
            Accessible.role: Accessible.Button
            Accessible.name: card.modelData.systemLabel
            onClicked: card.systemVolumesShown = !card.systemVolumesShown
            Keys.onReturnPressed: disclosure.clicked()
            Keys.onEnterPressed: disclosure.clicked()
            HoverHandler { cursorShape: Qt.PointingHandCursor }
            background: Rectangle {
                radius: 4
                color: "transparent"
                border.width: disclosure.visualFocus ? 2 : 0
                border.color: Theme.blue
            }
            contentItem: RowLayout {
                spacing: 4
                SymbolImage {
                    symbol: card.systemVolumesShown ? "chevron.down" : "chevron.right"
                    size: Theme.captionSize
                    color: Theme.secondary
                }
                PlainLabel {
                    objectName: "systemVolumesLabel"
                    text: card.modelData.systemLabel
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.captionSize
                    color: Theme.secondary
                }
            }
        }
        LayoutRepeater {
            model: card.systemVolumesShown ? card.modelData.systemVolumes : []
            delegate: DriveVolumeRow {
                Layout.fillWidth: true
                nameColor: Theme.secondary
            }
        }
    }
}
