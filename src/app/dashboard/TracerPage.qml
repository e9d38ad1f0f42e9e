pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.App
import Kestrova.Tracer

// The Tracer section's page.
TracerView {
    id: page
    required property ServiceEnvironment services
    required property DashboardModel dashboard
    property string section
    property bool onScreen
    tracer: page.services.tracer
}
