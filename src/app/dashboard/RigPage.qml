pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.App
import Kestrova.Progression

// The start section's page ("This Computer").
RigView {
    id: page
    required property ServiceEnvironment services
    required property DashboardModel dashboard
    property string section
    property bool onScreen
    monitor: page.services.monitor
    power: page.services.power
    rig: page.services.rig
    advisor: page.services.advisor
    storage: page.services.storage
    cache: page.services.cache
    benchmarks: page.services.benchmarks
    sectionGroups: page.dashboard.groups
    onSectionRequested: section => page.dashboard.selectFromList(section)
    // Coming back into view (the window shown again) mirrors the snapshot count once more.
    onOnScreenChanged: if (page.onScreen) page.model.syncStorageSnapshots()
}
