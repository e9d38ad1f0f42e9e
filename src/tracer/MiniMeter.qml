pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kestrova.UI

// One of a pipeline row's four small meters: caption, bar on its track, figure. The model gives the
// filled part already clamped to 0…1.
ColumnLayout {
    id: meter
    property string label
    property string value
    property real fill: 0
    property color tint: Theme.blue
    property bool animated: false
    spacing: 2

    PlainLabel {
        text: meter.label
        font.pixelSize: 8
        font.weight: Font.DemiBold
        color: Theme.tertiary
    }
    Item {
        implicitWidth: 64
        implicitHeight: 4
        Rectangle {
            anchors.fill: parent
            radius: 2
            color: Theme.alpha(meter.tint, 0.2)
        }
        Rectangle {
            objectName: "meterBar"
            height: 4
            radius: 2
            width: widthPace.value
            color: meter.tint
            PacedValue {
                id: widthPace
                target: meter.fill * 64
                curve: PacedValue.EaseOut
                duration: 500
                still: !meter.animated || Motion.still
            }
        }
    }
    PlainLabel {
        text: meter.value
        font.pixelSize: 9
        font.family: Theme.fontFamily
        color: Theme.secondary
    }
}
