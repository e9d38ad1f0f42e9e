pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kestrova.UI

// How the busy capacity divides into the scheduling classes the user's processes asked for, plus the
// "System" remainder no process of the user accounts for.
ColumnLayout {
    id: root
    // CoresPageModel.splitBar: its widths are shares of the track.
    property var bar
    spacing: 6

    Item {
        id: track
        Layout.fillWidth: true
        implicitHeight: 16
        Rectangle { anchors.fill: parent; radius: 4; color: Theme.alpha(Theme.quaternary, 0.3) }
        Item {
            anchors.fill: parent
            clip: true
            Row {
                objectName: "splitSegments"
                height: parent.height
                spacing: 1
                Repeater {
                    model: 3
                    delegate: Rectangle {
                        required property int index
                        height: track.height
                        width: track.width * root.bar.classWidths[index]
                        gradient: Gradient {
                            GradientStop { position: 0; color: Theme[root.bar.classTints[index]] }
                            GradientStop { position: 1; color: Qt.darker(Theme[root.bar.classTints[index]], 1.15) }
                        }
                        Behavior on width { enabled: !Motion.still; NumberAnimation { duration: 400; easing.type: Easing.InOutQuad } }
                    }
                }
                Rectangle {
                    objectName: "remainderSegment"
                    height: track.height
                    width: track.width * root.bar.remainderWidth
                    color: Theme.alpha(Theme.tertiary, 0.55)
                }
            }
        }
    }
    // The legend wraps where the card is too narrow for it on one line.
    FlowRow {
        spacing: 14
        lineSpacing: 4
        Layout.fillWidth: true
        Repeater {
            model: KeyedListModel { values: root.bar.legend }
            delegate: Row {
                id: legendRow
                required property string modelData
                required property int index
                spacing: 4
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 7; height: 7; radius: 3.5
                    // A legend row can outlive the bar it was drawn for by one binding pass.
                    readonly property string tint: root.bar.classTints[index] || ""
                    color: legendRow.index < 3 && tint !== "" ? Theme[tint] : Theme.tertiary
                }
                PlainLabel { text: legendRow.modelData; font.family: Theme.fontFamily; font.pixelSize: Theme.captionSize; color: Theme.secondary }
            }
        }
        PlainLabel { text: root.bar.capacityText; font.family: Theme.fontFamily; font.pixelSize: Theme.captionSize; color: Theme.tertiary }
    }
    PlainLabel {
        objectName: "systemNote"
        visible: root.bar.showsSystem
        text: root.bar.note
        wrapMode: Text.WordWrap
        font.family: Theme.fontFamily
        font.pixelSize: Theme.captionSize
        color: Theme.tertiary
        Layout.fillWidth: true
    }
}
