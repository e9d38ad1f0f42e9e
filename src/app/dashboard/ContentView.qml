import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.App

// The whole content of the dashboard window: the agreement until it is accepted, then the dashboard
// (the welcome flow will sit between the two). Nothing of the dashboard exists while a gate shows.
Item {
    id: root
    // Whether the window is on screen; monitor demand is held only then.
    property bool onScreen: true

    Rectangle { anchors.fill: parent; color: Theme.window }

    Loader {
        id: gateLoader
        objectName: "gate"
        anchors.fill: parent
        sourceComponent: dashboard.gate === "agreement" ? agreementPage
                       : dashboard.gate === "welcome" ? welcomePage : dashboardPage
    }

    Component {
        id: agreementPage
        LegalAgreementView {}
    }

    Component {
        id: welcomePage
        SectionPlaceholder { text: "Welcome is not built yet." }
    }

    Component {
        id: dashboardPage
        RowLayout {
            objectName: "dashboardLayout"
            spacing: 0
            Sidebar {
                Layout.fillHeight: true
                Layout.minimumWidth: 180
                Layout.preferredWidth: 196
                Layout.maximumWidth: 260
            }
            Rectangle {
                Layout.fillHeight: true
                implicitWidth: 1
                color: Theme.alpha(Theme.primary, 0.1)
            }
            DetailColumn {
                Layout.fillWidth: true
                Layout.fillHeight: true
                onScreen: root.onScreen
            }
        }
    }
}
