pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.App

// The page of a section whose view is not built yet.
SectionPlaceholder {
    id: page
    required property ServiceEnvironment services
    required property DashboardModel dashboard
    property string section
    property bool onScreen
    Component.onCompleted: text = page.dashboard.placeholderText
}
