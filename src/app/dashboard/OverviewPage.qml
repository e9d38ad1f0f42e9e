pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.App
import Kestrova.Overview

// The Overview section's page.
OverviewView {
    id: overview
    required property ServiceEnvironment services
    required property DashboardModel dashboard
    property string section
    property bool onScreen
    monitor: overview.services.monitor
    disk: overview.services.disk
    power: overview.services.power
    processManager: overview.services.processManager
    history: overview.services.metricHistory
    cleaner: overview.services.memoryCleaner
    // The installed-apps tab asks for application sizes while it is shown.
    MonitorSurfaceModifier {
        surface: "overviewDiskByApp"
        active: overview.onScreen && overview.diskByAppShown
    }
}
