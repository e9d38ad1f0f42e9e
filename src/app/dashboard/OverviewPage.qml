pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.App
import Kestrova.Overview

// The Overview section's page.
OverviewView {
    id: overview
    property string section
    property bool onScreen
    monitor: sectionServices.monitor
    disk: sectionServices.disk
    power: sectionServices.power
    processManager: sectionServices.processManager
    history: sectionServices.history
    cleaner: sectionServices.cleaner
    // The installed-apps tab asks for application sizes while it is shown.
    MonitorSurfaceModifier {
        surface: "overviewDiskByApp"
        active: overview.onScreen && overview.diskByAppShown
    }
}
