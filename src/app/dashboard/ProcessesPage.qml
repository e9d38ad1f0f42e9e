pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.App
import Kestrova.Overview

// The CPU and Memory sections' page: the process table for the section it was built for.
ProcessesView {
    id: page
    required property ServiceEnvironment services
    required property DashboardModel dashboard
    property string section
    property bool onScreen
    resource: section === "memory" ? "memory" : "cpu"
    monitor: page.services.monitor
    processManager: page.services.processManager
    cleaner: page.services.memoryCleaner
}
