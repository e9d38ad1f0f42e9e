pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.App
import Kestrova.Cleanup

// The Cache Cleaner section's page.
CacheCleanerView {
    id: page
    objectName: "cacheCleaner"
    required property ServiceEnvironment services
    required property DashboardModel dashboard
    property string section
    cache: page.services.cache
}
