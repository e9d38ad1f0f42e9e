pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.UI

// A tinted capsule with a short text; given less width than the text needs, the text ends in "…" inside
// the capsule.
Rectangle {
    id: root
    property string text
    property color tint: Theme.blue
    // On a dark surface the text is the tint itself, whatever the app's theme.
    property bool darkGround: false
    property int density: DensityScope.density
    readonly property var metrics: Density.metrics(density)

    implicitWidth: label.implicitWidth + 2 * metrics.chipPaddingH
    implicitHeight: label.implicitHeight + 2 * metrics.chipPaddingV
    radius: height / 2
    color: Theme.alpha(tint, 0.16)

    PlainLabel {
        id: label
        anchors.centerIn: parent
        width: Math.min(implicitWidth, Math.max(0, root.width - 2 * root.metrics.chipPaddingH))
        text: root.text
        font.family: Theme.fontFamily
        font.pixelSize: Theme.captionSize
        font.weight: Font.DemiBold
        // Most tints are too pale for caption text (green and orange about 2:1 on white): a palette tint
        // takes its text ink, any other colour its deep shade on the light ground; the capsule keeps the tint.
        readonly property color textInk: Theme.ink(root.tint)
        color: root.darkGround ? root.tint : Theme.dark || !Qt.colorEqual(textInk, root.tint) ? textInk
                                                                                            : Qt.darker(root.tint, 1.8)
        maximumLineCount: 1
        elide: Text.ElideRight
    }
}
