pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.Hardware

// The Streams section's page.
StreamsView {
    property string section
    property bool onScreen
    // qmllint disable unqualified
    // sectionServices is the detail column's context object, given to every page alike.
    audio: sectionServices.audio
    displays: sectionServices.displays
    // qmllint enable unqualified
}
