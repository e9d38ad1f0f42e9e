pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.App

// One refresh-interval row: its label, then a 140-point stepper that reads the value in seconds.
RowLayout {
    id: row
    required property PreferencesLogic preferences
    property string label
    property string key
    readonly property real value: (row.preferences.revision, row.preferences.value(key))
    Layout.fillWidth: true
    spacing: 8

    PlainLabel {
        text: row.label
        font.family: Theme.fontFamily
        font.pixelSize: Theme.bodySize
        color: Theme.primary
    }
    Item { Layout.fillWidth: true }
    RowLayout {
        objectName: "stepper_" + row.key
        Layout.preferredWidth: 140
        Layout.maximumWidth: 140
        spacing: 4
        PlainLabel {
            Layout.fillWidth: true
            // A stored value of any size stays inside the stepper's own width.
            Layout.preferredWidth: 0
            elide: Text.ElideLeft
            horizontalAlignment: Text.AlignRight
            text: row.preferences.secondsLabel(row.value)
            font.family: Theme.fontFamily
            font.pixelSize: Theme.bodySize
            color: Theme.primary
        }
        Button {
            objectName: "decrement"
            text: "\u2212"
            implicitWidth: 26
            implicitHeight: 22
            onClicked: row.preferences.stepInterval(row.key, false)
        }
        Button {
            objectName: "increment"
            text: "+"
            implicitWidth: 26
            implicitHeight: 22
            onClicked: row.preferences.stepInterval(row.key, true)
        }
    }
}
