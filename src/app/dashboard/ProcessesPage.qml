pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.Overview

// The CPU and Memory sections' page: the process table for the section it was built for.
ProcessesView {
    property string section
    property bool onScreen
    resource: section === "memory" ? "memory" : "cpu"
    monitor: sectionServices.monitor
    processManager: sectionServices.processManager
    cleaner: sectionServices.cleaner
}
