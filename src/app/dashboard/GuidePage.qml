pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.App
import Kestrova.Onboarding

// The Guide section's page.
GuideView {
    id: page
    objectName: "guide"
    required property ServiceEnvironment services
    required property DashboardModel dashboard
    property string section
    property bool onScreen: true
    onboarding: page.services.onboarding
    density: page.services.density
}
