pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.App
import Kestrova.Network

// The Network section's page.
NetworkView {
    id: page
    required property ServiceEnvironment services
    required property DashboardModel dashboard
    property string section
    property bool onScreen
    network: page.services.network
    packets: page.services.packets
}
