pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI

// A switch bound to one flag setting; it writes on every change.
Switch {
    id: control
    property string key
    Layout.fillWidth: true
    checked: preferences.revision, preferences.value(key) === true
    font.family: Theme.fontFamily
    font.pixelSize: Theme.bodySize
    topPadding: 2
    bottomPadding: 2
    onToggled: if (key.length > 0) preferences.setValue(key, checked)
    contentItem: PlainLabel {
        leftPadding: control.indicator.width + control.spacing
        text: control.text
        wrapMode: Text.Wrap
        font: control.font
        color: control.enabled ? Theme.primary : Theme.tertiary
        verticalAlignment: Text.AlignVCenter
    }
}
