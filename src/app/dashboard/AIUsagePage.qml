pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.App
import Kestrova.AIUsage

// The AI & APIs section's page: the container's ledger, connection watcher, provider usage and sources.
AIUsageView {
    id: page
    required property ServiceEnvironment services
    required property DashboardModel dashboard
    property string section
    property bool onScreen
    ledger: page.services.tokens
    flow: page.services.apiFlow
    providerUsage: page.services.providerUsage
    sources: page.services.sources
}
