pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.UI

// Gives its content a short press-like dip whenever `value` changes after it appeared.
Item {
    id: root
    property alias value: feedback.value
    default property alias content: holder.data
    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    TickFeedback {
        id: feedback
        still: Motion.still
    }
    Item {
        id: holder
        anchors.fill: parent
        scale: feedback.scale
        Behavior on scale {
            NumberAnimation { duration: 80; easing.type: Easing.OutQuad }
        }
    }
}
