pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.App
import Kestrova.Cleanup

// The Uninstaller section's page: an app handed over through the app state is taken when it shows.
UninstallerView {
    id: page
    required property ServiceEnvironment services
    required property DashboardModel dashboard
    property string section
    property bool onScreen
    disk: page.services.disk
    uninstaller: page.services.uninstaller
    appState: page.services.appState
}
