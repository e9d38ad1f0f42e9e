pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.Disks

// The Drives section's page; its volumes are re-read while it is on screen.
DrivesView {
    property string section
    // The detail column's services are a context property of the dashboard's engine.
    monitor: sectionServices.drives // qmllint disable unqualified
}
