pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.UI

// One chip per benchmark scope, wrapping; the chosen one in cyan. Locked while a run or fuse is on.
FlowRow {
    id: root
    // The page's scopes: raw, title, tooltip, selected.
    property var scopes: []
    property bool locked: false
    signal picked(string raw)

    spacing: 4
    lineSpacing: 4
    Repeater {
        model: root.scopes
        delegate: BenchChip {
            id: chip
            required property var modelData
            objectName: "scope-" + chip.modelData.raw
            text: chip.modelData.title
            tooltip: chip.modelData.tooltip
            sidePadding: 8
            tracking: 0.3
            enabled: !root.locked
            checkable: false
            Accessible.checkable: true
            Accessible.checked: chip.modelData.selected
            fill: chip.modelData.selected ? Theme.alpha(Theme.cyan, 0.28) : Qt.rgba(1, 1, 1, 0.10)
            edge: chip.modelData.selected ? Theme.alpha(Theme.cyan, 0.70) : "transparent"
            ink: chip.modelData.selected ? Theme.cyan : Qt.rgba(1, 1, 1, 0.80)
            onClicked: root.picked(chip.modelData.raw)
        }
    }
}
