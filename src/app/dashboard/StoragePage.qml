pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.App
import Kestrova.Storage

// The Storage section's page.
StorageView {
    id: page
    required property ServiceEnvironment services
    required property DashboardModel dashboard
    property string section
    property bool onScreen
    ledger: page.services.storage
    reclaimer: page.services.reclaimer
    appState: page.services.appState
    // Coming back into view (the window shown again) asks for a measurement when one is due.
    onOnScreenChanged: if (page.onScreen) page.model.measureIfDue()
}
