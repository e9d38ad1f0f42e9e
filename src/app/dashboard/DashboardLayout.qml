pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Kestrova.UI
import Kestrova.App

// The dashboard past its gates: the sidebar beside the selected section.
RowLayout {
    id: root
    objectName: "dashboardLayout"
    required property ServiceEnvironment services
    required property DashboardModel dashboard
    property bool onScreen: true
    spacing: 0

    Sidebar {
        dashboard: root.dashboard
        rig: root.services.rig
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
        services: root.services
        dashboard: root.dashboard
        Layout.fillWidth: true
        Layout.fillHeight: true
        // The property is named like a handler, which the linter takes for one.
        // qmllint disable
        onScreen: root.onScreen
        // qmllint enable
    }
}
