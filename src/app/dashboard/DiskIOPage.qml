pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.App
import Kestrova.Disks

// The Disk I/O section's page.
DiskIOView {
    id: page
    required property ServiceEnvironment services
    required property DashboardModel dashboard
    property string section
    property bool onScreen
    monitor: page.services.diskIO
}
