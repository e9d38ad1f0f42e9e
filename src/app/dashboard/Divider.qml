pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kestrova.UI

Rectangle {
    Layout.fillWidth: true
    implicitHeight: 1
    color: Theme.alpha(Theme.primary, 0.1)
}
