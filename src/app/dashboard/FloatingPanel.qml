pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window
import Kestrova.App
import Kestrova.Menubar
import Kestrova.UI

// The floating panel's window: the ink ground, whose opacity the controller sets, under the monitor view.
Window {
    id: window
    objectName: "floatingPanel"
    required property ServiceEnvironment services
    // Set by the host from the settings; the readouts above it always draw fully opaque.
    property real groundOpacity: 0.88
    property bool blur: true
    property bool reduceTransparency: false
    // The injector the panel's components read through DensityScope.
    property int density: window.services.density
    width: 320
    height: 400
    minimumWidth: 260
    minimumHeight: 220
    visible: false
    title: "Kestrova Monitor"
    color: "transparent"

    Rectangle {
        id: scrim
        anchors.fill: parent
        color: SurfacePalette.panelInk
        opacity: window.groundOpacity
    }
    FloatingMonitorView {
        objectName: "floatingMonitorView"
        anchors.fill: parent
        monitor: window.services.monitor
        network: window.services.network
        packets: window.services.packets
        power: window.services.power
        ledger: window.services.tokens
        drives: window.services.drives
        benchmarks: window.services.benchmarks
        appState: window.services.appState
        density: window.density
        reduceTransparency: window.reduceTransparency
    }
}
