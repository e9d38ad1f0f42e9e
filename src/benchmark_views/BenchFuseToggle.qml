pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.UI

// Switches the pre-run fuse on and off.
BenchChip {
    id: root
    property bool on: true
    property string tip: ""
    signal flipped()

    objectName: "fuseToggle"
    text: root.on ? "Fuse On" : "Fuse Off"
    symbol: root.on ? "flame.fill" : "flame"
    tooltip: root.tip
    fill: root.on ? Theme.alpha(Theme.orange, 0.30) : Qt.rgba(1, 1, 1, 0.10)
    edge: root.on ? Theme.alpha(Theme.orange, 0.75) : Qt.rgba(1, 1, 1, 0.14)
    ink: root.on ? Theme.orange : Qt.rgba(1, 1, 1, 0.80)
    Accessible.name: "Fuse"
    Accessible.description: root.on ? "On" : "Off"
    Accessible.checkable: true
    Accessible.checked: root.on
    onClicked: root.flipped()
}
