import QtQuick
import Kestrova.UI
import Kestrova.Overview
import Kestrova.Shot

// The memory section over the real sampler.
Rectangle {
    width: 1100
    height: 900
    color: Theme.window
    ProcessesView {
        anchors.fill: parent
        resource: "memory"
        monitor: ShotServices.monitor
        processManager: ShotServices.processManager
        cleaner: ShotServices.cleaner
    }
}
