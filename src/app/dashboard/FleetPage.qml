pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.App
import Kestrova.Fleet

// The Fleet section's page; it declares no monitor surface: the fleet's own demand keeps the snapshot fed.
FleetView {
    id: page
    required property ServiceEnvironment services
    required property DashboardModel dashboard
    property string section
    property bool onScreen
    monitor: page.services.fleet
    broadcaster: page.services.broadcaster
    onOnScreenChanged: if (page.onScreen) page.appear()
}
