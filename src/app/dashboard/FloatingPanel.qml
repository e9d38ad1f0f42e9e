pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window
import Kestrova.App
import Kestrova.Palette

// The floating panel's window: the ink ground, whose opacity the controller sets, under the page.
Window {
    id: window
    objectName: "floatingPanel"
    required property ServiceEnvironment services
    // Set by the host from the settings; the readouts above it always draw fully opaque.
    property real groundOpacity: 0.88
    property bool blur: true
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
}
