pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.App

// A switch bound to one flag setting; it writes on every change.
Switch {
    id: control
    required property PreferencesLogic preferences
    property string key
    Layout.fillWidth: true
    checked: control.preferences.revision, control.preferences.value(key) === true
    font.family: Theme.fontFamily
    font.pixelSize: Theme.bodySize
    topPadding: 2
    bottomPadding: 2
    onToggled: if (key.length > 0) control.preferences.setValue(key, checked)
    contentItem: PlainLabel {
        leftPadding: control.indicator.width + control.spacing
        text: control.text
        wrapMode: Text.Wrap
        font: control.font
        color: control.enabled ? Theme.primary : Theme.tertiary
        verticalAlignment: Text.AlignVCenter
    }
}
