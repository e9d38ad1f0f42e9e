pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kestrova.UI

// The three fuse lengths; a stored length other than 3 or 10 shows as 5s.
RowLayout {
    id: root
    // The page's lengths: seconds, label, tooltip, selected.
    property var lengths: []
    signal picked(int seconds)

    spacing: 4
    Accessible.role: Accessible.Grouping
    Accessible.name: "Fuse length"
    LayoutRepeater {
        model: root.lengths
        delegate: BenchChip {
            id: chip
            required property var modelData
            objectName: "length-" + chip.modelData.seconds
            text: chip.modelData.label
            tooltip: chip.modelData.tooltip
            Accessible.checkable: true
            Accessible.checked: chip.modelData.selected
            fill: chip.modelData.selected ? Theme.alpha(Theme.orange, 0.30) : Qt.rgba(1, 1, 1, 0.10)
            edge: chip.modelData.selected ? Theme.alpha(Theme.orange, 0.75) : "transparent"
            ink: chip.modelData.selected ? Theme.orange : Qt.rgba(1, 1, 1, 0.80)
            onClicked: root.picked(chip.modelData.seconds)
        }
    }
}
