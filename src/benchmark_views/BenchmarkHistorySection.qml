pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kestrova.UI

// The stored runs: the clean runs' trend with one sentence on the newest, then the newest eight lines.
BenchCard {
    id: root
    property string countText: ""
    property var trendValues: []
    property string trendSentence: ""
    // Lines of BenchmarkViewModel.historyRows: key, age, composite, chip, chipTint, machine.
    property var runs: []
    property bool compact: false

    title: "History"
    symbol: "clock.arrow.circlepath"
    headerItems: [
        StatusChip { text: root.countText; tint: root.secondaryInk; darkGround: root.darkSurface }
    ]

    PlainLabel {
        visible: root.trendValues.length < 2
        text: "Two comparable runs are needed before a trend means anything."
        font.family: Theme.fontFamily
        font.pixelSize: Theme.caption2Size
        color: root.tertiaryInk
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    Sparkline {
        visible: root.trendValues.length >= 2
        values: root.trendValues
        tint: Theme.accent
        filled: true
        Layout.fillWidth: true
        Layout.preferredHeight: 40
    }
    PlainLabel {
        visible: root.trendValues.length >= 2
        text: root.trendSentence
        font.family: Theme.fontFamily
        font.pixelSize: Theme.caption2Size
        color: root.tertiaryInk
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    Rectangle { color: root.quaternaryInk; Layout.fillWidth: true; Layout.preferredHeight: 1 }

    LayoutRepeater {
        model: KeyedListModel { values: root.runs; key: "key" }
        delegate: HoverLift {
            id: line
            required property var modelData
            tint: Theme.accent
            radius: 8
            Layout.fillWidth: true
            implicitHeight: lineRow.implicitHeight + 4
            RowLayout {
                id: lineRow
                width: line.width
                y: 2
                spacing: 8
                PlainLabel {
                    text: line.modelData.age
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.captionSize
                    color: root.primaryInk
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    Layout.preferredWidth: root.compact ? 80 : 92
                    Layout.minimumWidth: root.compact ? 60 : 92
                    Layout.maximumWidth: root.compact ? 110 : 92
                }
                LiveValue {
                    text: line.modelData.composite
                    pixelSize: Theme.captionSize
                    tint: Theme.accent
                    Layout.preferredWidth: root.compact ? 40 : 46
                }
                StatusChip {
                    darkGround: root.darkSurface
                    text: line.modelData.chip
                    tint: BenchTints.color(line.modelData.chipTint)
                    // Given less than its text on a narrow card, it ends in an ellipsis inside its capsule.
                    Layout.fillWidth: true
                    Layout.maximumWidth: Math.min(320, implicitWidth)
                }
                Item { Layout.fillWidth: true }
                PlainLabel {
                    visible: !root.compact
                    text: line.modelData.machine
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.caption2Size
                    color: root.tertiaryInk
                    maximumLineCount: 1
                    elide: Text.ElideMiddle
                    horizontalAlignment: Text.AlignRight
                    // Takes what the row has left, so a long machine line ends in "…" inside the card.
                    Layout.fillWidth: true
                    Layout.maximumWidth: 340
                }
            }
        }
    }
}
