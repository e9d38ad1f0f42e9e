import QtQuick
import Kestrova.UI

// The title of one group of the AI usage settings.
PlainLabel {
    font.family: Theme.fontFamily
    font.pixelSize: Theme.subheadlineSize
    font.weight: Font.Medium
    color: Theme.primary
}
