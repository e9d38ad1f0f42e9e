pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Shapes
import Kestrova.Arcade
import Kestrova.UI

// The card look around one content item: cut-corner fill, faint outline, corner brackets and a soft
// shadow. `padding` defaults to the density's card padding; setting it (even to 0) overrides it.
// `highlight` (a colour, or undefined) emphasises the card in that colour.
Item {
    id: root
    property int density: DensityScope.density
    property alias padding: pane.padding
    property var highlight: undefined
    default property alias content: pane.contentData
    readonly property bool highlighted: highlight !== undefined && highlight !== null
    readonly property var metrics: Density.metrics(density)

    implicitWidth: pane.implicitWidth
    implicitHeight: pane.implicitHeight

    // The shadow: black at 0.06, 5 points soft, 2 points down, built from a few faint offset outlines.
    Repeater {
        model: 4
        ArcadeShape {
            required property int index
            x: -index
            y: 2 - index
            width: root.width + 2 * index
            height: root.height + 2 * index
            cut: 10 + index
            fillColor: Qt.rgba(0, 0, 0, 0.06 / 4)
        }
    }
    Pane {
        id: pane
        anchors.fill: parent
        padding: root.metrics.cardPadding
        background: ArcadeShape {
            cut: 10
            fillColor: Theme.secondaryBackground
        }
    }
    ArcadeShape {
        objectName: "outline"
        anchors.fill: parent
        cut: 10
        strokeColor: root.highlighted ? Theme.alpha(root.highlight, 0.45) : Theme.alpha(Theme.primary, 0.1)
        strokeWidth: root.highlighted ? 1.5 : 1
    }
    HUDBrackets {
        objectName: "brackets"
        anchors.fill: parent
        arm: 11
        inset: 0
        strokeColor: root.highlighted ? Theme.alpha(root.highlight, 0.75) : Theme.alpha(Theme.primary, 0.22)
        strokeWidth: root.highlighted ? 1.6 : 1.2
    }
}
