pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.App

// The Settings section's page.
PreferencesView {
    property string section
    property bool onScreen
}
