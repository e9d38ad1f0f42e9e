pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.App
import Kestrova.Cleanup

// The Startup section's page.
StartupView {
    id: page
    required property ServiceEnvironment services
    required property DashboardModel dashboard
    property string section
    property bool onScreen
    launchItems: page.services.launchItems
}
