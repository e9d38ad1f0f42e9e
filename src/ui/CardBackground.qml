pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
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

    // The look is two images rather than vector shapes: under the content the soft shadow (black at
    // 0.06, 5 points soft, 2 points down) and the cut-corner fill, over it the faint outline and the
    // corner brackets (see CardSurface for why).
    CardSurface {
        id: under
        objectName: "surface"
        x: -under.margin; y: -under.margin
        width: root.width + 2 * under.margin; height: root.height + 2 * under.margin
        margin: 4
        part: CardSurface.Under
        cut: 10
        fillColor: Theme.secondaryBackground
    }
    Pane {
        id: pane
        anchors.fill: parent
        padding: root.metrics.cardPadding
        background: null
    }
    CardSurface {
        id: over
        objectName: "outline"
        x: -over.margin; y: -over.margin
        width: root.width + 2 * over.margin; height: root.height + 2 * over.margin
        margin: 1
        part: CardSurface.Over
        cut: 10
        outlineColor: root.highlighted ? Theme.alpha(root.highlight, 0.45) : Theme.alpha(Theme.primary, 0.1)
        outlineWidth: root.highlighted ? 1.5 : 1
        bracketArm: 11
        bracketColor: root.highlighted ? Theme.alpha(root.highlight, 0.75) : Theme.alpha(Theme.primary, 0.22)
        bracketWidth: root.highlighted ? 1.6 : 1.2
    }
}
