pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.Disks

// The Drives section's page; its volumes are re-read while it is on screen.
DrivesView {
    property string section
    monitor: sectionServices.drives
}
