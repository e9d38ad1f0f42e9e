pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kestrova.UI

// One category's card: its score chip, one row per result, and the processor's scaling note.
BenchCard {
    id: root
    // A section of BenchmarkViewModel.sections: key, title, symbol, score ("" for none), note, rows.
    property var section: ({})
    property bool compact: false

    title: section.title ?? ""
    symbol: section.symbol ?? ""
    headerItems: [
        StatusChip {
            darkGround: root.darkSurface
            visible: (root.section.score ?? "") !== ""
            text: root.section.score ?? ""
            tint: Theme.accent
        }
    ]

    LayoutRepeater {
        model: KeyedListModel { values: root.section.rows ?? []; key: "key" }
        delegate: BenchmarkResultRow {
            required property var modelData
            row: modelData
            compact: root.compact
            darkSurface: root.darkSurface
            Layout.fillWidth: true
        }
    }
    PlainLabel {
        visible: (root.section.note ?? "") !== ""
        text: root.section.note ?? ""
        font.family: Theme.fontFamily
        font.pixelSize: Theme.caption2Size
        color: root.tertiaryInk
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
}
