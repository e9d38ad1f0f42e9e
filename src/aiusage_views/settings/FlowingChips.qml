pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Kestrova.UI
import Kestrova.AIUsage

// Short texts as tappable chips that wrap like words (6 apart both ways). The texts are drawn as
// they are: they come from transcripts and provider reports.
FlowRow {
    id: chips
    // The texts, in order; each is also the chip's identity, so they are expected to be distinct.
    property var items: []
    signal tapped(string item)
    spacing: 6
    lineSpacing: 6

    Repeater {
        model: chips.items
        delegate: AbstractButton {
            id: chip
            required property string modelData
            objectName: "chip"
            hoverEnabled: true
            leftPadding: 7
            rightPadding: 7
            topPadding: 2
            bottomPadding: 2
            Accessible.name: chip.modelData
            contentItem: PlainLabel {
                objectName: "chipText"
                text: chip.modelData
                font.family: "monospace"
                font.pixelSize: Theme.captionSize
                color: Theme.primary
            }
            background: Rectangle {
                radius: 6
                color: Theme.alpha(Theme.primary, chip.pressed ? 0.16 : chip.hovered ? 0.12 : 0.07)
            }
            onClicked: chips.tapped(chip.modelData)
            PlainToolTip {
                visible: chip.hovered
                delay: 500
                text: "Use " + chip.modelData + " as the rate prefix"
            }
        }
    }
}
