pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.UI

// "+25 XP" gliding from 42 right and 40 up to the chip's corner and fading out; it reports landing after
// 1.1 s through its own timer, which dies with it.
Text {
    id: root
    property bool travelled: false
    property bool faded: false
    signal landed()

    font.family: Theme.fontFamily
    font.pixelSize: 11
    font.weight: Font.Black
    color: Theme.cyan
    x: travelled ? 0 : 42
    y: travelled ? 0 : -40
    scale: travelled ? 0.9 : 1
    opacity: faded ? 0 : 1
    enabled: false

    Behavior on x { NumberAnimation { duration: 900; easing.type: Easing.OutQuad } }
    Behavior on y { NumberAnimation { duration: 900; easing.type: Easing.OutQuad } }
    Behavior on scale { NumberAnimation { duration: 900; easing.type: Easing.OutQuad } }
    Behavior on opacity {
        SequentialAnimation {
            PauseAnimation { duration: 700 }
            NumberAnimation { duration: 350; easing.type: Easing.InQuad }
        }
    }
    Component.onCompleted: {
        travelled = true
        faded = true
    }
    Timer {
        interval: 1100
        running: true
        onTriggered: root.landed()
    }
}
