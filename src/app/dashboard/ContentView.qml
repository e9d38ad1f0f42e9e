pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.UI
import Kestrova.Alerts
import Kestrova.App
import Kestrova.Progression

// The whole content of the dashboard window: the agreement until it is accepted, then the dashboard
// past the welcome flow. Nothing of the dashboard exists while a gate shows.
Item {
    id: root
    required property ServiceEnvironment services
    required property DashboardModel dashboard
    // Whether the window is on screen; monitor demand is held only then.
    property bool onScreen: true

    Rectangle { anchors.fill: parent; color: Theme.window }

    // Each page is built from its file with the services handed over at creation.
    Loader {
        id: gateLoader
        objectName: "gate"
        anchors.fill: parent
        readonly property string gate: root.dashboard.gate
        onGateChanged: load()
        Component.onCompleted: load()

        function load() {
            if (gate === "agreement")
                setSource("LegalAgreementView.qml", { dashboard: root.dashboard })
            else if (gate === "welcome")
                setSource("WelcomePage.qml", { services: root.services })
            else
                setSource("DashboardLayout.qml", {
                    services: root.services,
                    dashboard: root.dashboard,
                    onScreen: Qt.binding(() => root.onScreen)
                })
        }
    }

    // The open alerts over the dashboard's bottom-right corner; nothing of them shows while a gate does.
    AlertBannerStack {
        anchors.fill: parent
        visible: gateLoader.gate === "dashboard"
        alerts: root.services.alerts
        processManager: root.services.processManager
    }

    // Celebrations float over every section in the top-right corner (alert banners take the bottom-right).
    CelebrationOverlay {
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: gateLoader.gate === "dashboard"
        rig: root.services.rig
    }
}
