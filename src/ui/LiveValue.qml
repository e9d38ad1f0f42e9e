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
    property int weight: Font.DemiBold
    // The text may shrink to this share of its size when the item is narrower than the text.
    property real minimumScale: 1

    implicitWidth: current.implicitWidth
    implicitHeight: current.implicitHeight
    clip: roll < 1

    property real roll: 1
    property string previousText: ""
    property string lastText: ""
    onTextChanged: {
        if (lastText !== "" && lastText !== text && !Motion.still) {
            previousText = lastText
            rollAnimation.restart()
        } else {
            rollAnimation.stop()
            roll = 1
        }
        lastText = text
    }
    Component.onCompleted: lastText = text

    NumberAnimation {
        id: rollAnimation
        target: root
        property: "roll"
        from: 0
        to: 1
        duration: Motion.snappySpringDuration
        easing: Motion.snappySpring
    }

    PlainLabel {
        id: current
        objectName: "currentText"
        width: root.width
        y: (1 - root.roll) * root.height * 0.7
        opacity: Math.min(1, Math.max(0, root.roll))
        text: root.text
        font.family: Theme.fontFamily
        font.pixelSize: root.pixelSize
        font.weight: root.weight
        color: root.tint
        maximumLineCount: 1
        fontSizeMode: root.minimumScale < 1 ? Text.HorizontalFit : Text.FixedSize
        minimumPixelSize: Math.floor(root.pixelSize * root.minimumScale)
    }
    PlainLabel {
        visible: root.roll < 1
        width: root.width
        y: -root.roll * root.height * 0.7
        opacity: Math.min(1, Math.max(0, 1 - root.roll))
        text: root.previousText
        font: current.font
        color: root.tint
        maximumLineCount: 1
        fontSizeMode: current.fontSizeMode
        minimumPixelSize: current.minimumPixelSize
    }
}
