pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.App
import Kestrova.Onboarding

// The welcome gate: the two questions and the guided first clean over the program's services.
WelcomeView {
    id: page
    objectName: "welcome"
    required property ServiceEnvironment services
    onboarding: page.services.onboarding
    cache: page.services.cache
}
