pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.App

// One capacity-alert level: label, a 180-point slider in whole steps, and the level as "80%".
RowLayout {
    id: row
    required property PreferencesLogic preferences
    property string label
    property string key
    property real from
    property real to
    signal moved(real value)
    readonly property real value: (row.preferences.revision, row.preferences.value(key))
    Layout.fillWidth: true
    spacing: 8

    PlainLabel {
        text: row.label
        font.family: Theme.fontFamily
        font.pixelSize: Theme.bodySize
        color: row.enabled ? Theme.primary : Theme.tertiary
    }
    Item { Layout.fillWidth: true }
    Slider {
        objectName: "slider_" + row.key
        Layout.preferredWidth: 180
        from: row.from
        to: row.to
        stepSize: 1
        snapMode: Slider.SnapAlways
        value: row.value
        onMoved: row.moved(value)
    }
    PlainLabel {
        Layout.preferredWidth: 44
        horizontalAlignment: Text.AlignRight
        text: row.preferences.levelLabel(row.value)
        font.family: Theme.fontFamily
        font.pixelSize: Theme.bodySize
        color: Theme.secondary
    }
}
