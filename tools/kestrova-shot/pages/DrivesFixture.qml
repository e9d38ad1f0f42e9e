import QtQuick
import Kestrova.UI
import Kestrova.Disks
import Kestrova.Shot

// The Drives section over the fixture layout of the tests.
Rectangle {
    width: 1000
    height: 980
    color: Theme.window
    DrivesView {
        anchors.fill: parent
        monitor: ShotDrives.monitor
        onScreen: false
    }
}
