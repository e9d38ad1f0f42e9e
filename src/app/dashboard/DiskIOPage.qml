pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.Disks

// The Disk I/O section's page.
DiskIOView {
    property string section
    property bool onScreen
    monitor: sectionServices.diskIO
}
