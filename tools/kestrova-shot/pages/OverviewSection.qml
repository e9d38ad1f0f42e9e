import QtQuick
import Kestrova.UI
import Kestrova.Overview
import Kestrova.OverviewShot

// The overview section over the real services.
Rectangle {
    width: 1100
    height: 1000
    color: Theme.window
    OverviewView {
        anchors.fill: parent
        monitor: OverviewServices.monitor
        disk: OverviewServices.disk
        power: OverviewServices.power
        processManager: OverviewServices.processManager
        history: OverviewServices.history
        cleaner: OverviewServices.cleaner
        defaults: OverviewServices.defaults
    }
}
