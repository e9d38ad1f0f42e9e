pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.Network

// The Network section's page.
NetworkView {
    property string section
    property bool onScreen
    // qmllint disable unqualified
    // The detail column hands the services in as its context property.
    network: sectionServices.network
    packets: sectionServices.packets
    // qmllint enable unqualified
}
