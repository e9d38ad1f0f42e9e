pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.App
import Kestrova.Overview

// The Cores section's page.
CoresView {
    id: page
    required property ServiceEnvironment services
    required property DashboardModel dashboard
    property string section
    property bool onScreen
    monitor: page.services.monitor
    workload: workload.workload
    CoreWorkloadSource {
        id: workload
        diskIO: page.services.diskIO
    }
}
