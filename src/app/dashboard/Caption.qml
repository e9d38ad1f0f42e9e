pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kestrova.UI

// An explanatory line under a setting.
PlainLabel {
    property bool alert: false
    Layout.fillWidth: true
    // A caption belongs to the control above it.
    Layout.topMargin: -4
    Layout.bottomMargin: 4
    wrapMode: Text.Wrap
    font.family: Theme.fontFamily
    font.pixelSize: Theme.captionSize
    color: alert ? Theme.red : Theme.secondary
}
