pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.App
import Kestrova.Disks

// The Drives section's page; its volumes are re-read while it is on screen.
DrivesView {
    id: page
    required property ServiceEnvironment services
    required property DashboardModel dashboard
    property string section
    monitor: page.services.drives
}
