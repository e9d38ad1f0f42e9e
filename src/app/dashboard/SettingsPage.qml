pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.App

// The Settings section's page.
PreferencesView {
    id: page
    preferences: page.dashboard.preferences
    commands: page.dashboard.commands
    property string section
    property bool onScreen
}
