pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.Overview

// The Cores section's page.
CoresView {
    property string section
    property bool onScreen
    monitor: sectionServices.monitor
    workload: sectionServices.coreWorkload
}
