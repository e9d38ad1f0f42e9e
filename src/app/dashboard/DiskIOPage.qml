pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.Disks

// The Disk I/O section's page.
DiskIOView {
    property string section
    property bool onScreen
    // The detail column's services are a context property of the dashboard's engine.
    monitor: sectionServices.diskIO // qmllint disable unqualified
}
