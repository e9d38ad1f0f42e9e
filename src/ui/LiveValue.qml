pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.UI

// A formatted value whose digits roll upwards when the text changes (at once while motion is stilled).
// Digits are tabular, so a changing number keeps its width.
Item {
    id: root
    property string text
    property real pixelSize: Theme.bodySize
    property color tint: Theme.primary
    // Set where the value stands on a surface that is dark in both schemes.
    property bool darkGround: false
    property int weight: Font.DemiBold
    // The text may shrink to this share of its size when the item is narrower than the text.
    property real minimumScale: 1

    implicitWidth: current.implicitWidth
    implicitHeight: current.implicitHeight
    clip: rolling

    readonly property real roll: rollPace.value
    // The roll as drawn: whole pixels of travel and 32 steps of fading, so the spring's tail, which
    // moves by less than that, draws no frames.
    readonly property real travel: Math.round((1 - roll) * height * 0.7)
    readonly property real fade: Math.round(Math.min(1, Math.max(0, roll)) * 32) / 32
    readonly property bool rolling: travel !== 0 || fade < 1
    property string previousText: ""
    property string lastText: ""
    onTextChanged: {
        if (lastText !== "" && lastText !== text && !Motion.still) {
            previousText = lastText
            rollPace.run(0, 1)
        } else {
            rollPace.finish()
        }
        lastText = text
    }
    Component.onCompleted: lastText = text

    PacedValue { id: rollPace; target: 1; curve: PacedValue.SnappySpring; still: Motion.still }

    PlainLabel {
        id: current
        objectName: "currentText"
        width: root.width
        y: root.travel
        opacity: root.fade
        text: root.text
        font.family: Theme.fontFamily
        font.pixelSize: root.pixelSize
        font.weight: root.weight
        color: Theme.ink(root.tint, root.darkGround)
        maximumLineCount: 1
        // Past its room (after any shrinking) the value is cut with an ellipsis rather than drawn over
        // what stands beside it.
        elide: Text.ElideRight
        fontSizeMode: root.minimumScale < 1 ? Text.HorizontalFit : Text.FixedSize
        minimumPixelSize: Math.floor(root.pixelSize * root.minimumScale)
    }
    PlainLabel {
        visible: root.rolling
        width: root.width
        y: root.travel - Math.round(root.height * 0.7)
        opacity: 1 - root.fade
        text: root.previousText
        font: current.font
        color: Theme.ink(root.tint, root.darkGround)
        maximumLineCount: 1
        elide: Text.ElideRight
        fontSizeMode: current.fontSizeMode
        minimumPixelSize: current.minimumPixelSize
    }
}
