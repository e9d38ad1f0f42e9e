import QtQuick
import QtQuick.Layouts
import Kestrova.UI

// The explanation under a group title of the AI usage settings.
PlainLabel {
    Layout.fillWidth: true
    wrapMode: Text.Wrap
    font.family: Theme.fontFamily
    font.pixelSize: Theme.captionSize
    color: Theme.secondary
}
