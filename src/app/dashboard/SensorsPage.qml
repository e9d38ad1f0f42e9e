pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.App
import Kestrova.Hardware

// The Sensors section's page.
SensorsView {
    id: page
    required property ServiceEnvironment services
    required property DashboardModel dashboard
    property string section
    property bool onScreen
    monitor: page.services.sensors
}
