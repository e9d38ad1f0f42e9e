pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.App
import Kestrova.Alerts

// The Optimize section's page.
AdvisorView {
    id: page
    required property ServiceEnvironment services
    required property DashboardModel dashboard
    property string section
    engine: page.services.advisor
    appState: page.services.appState
    processManager: page.services.processManager
}
