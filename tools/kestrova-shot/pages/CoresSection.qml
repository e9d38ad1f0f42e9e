import QtQuick
import Kestrova.UI
import Kestrova.Overview
import Kestrova.Shot

// The Cores section over the real sampler.
Rectangle {
    width: 1100
    height: 1300
    color: Theme.window
    CoresView {
        anchors.fill: parent
        monitor: ShotServices.monitor
        workload: ShotServices.coreWorkload
    }
}
