pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.Hardware

// The Sensors section's page.
SensorsView {
    property string section
    property bool onScreen
    monitor: sectionServices.sensors
}
