pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.App
import Kestrova.Hardware

// The Streams section's page.
StreamsView {
    id: page
    required property ServiceEnvironment services
    required property DashboardModel dashboard
    property string section
    property bool onScreen
    audio: page.services.audio
    displays: page.services.displays
}
