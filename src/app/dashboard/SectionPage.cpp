/*
 * Holds the fixed table that tells the dashboard which view, QML file and monitor surface belong
 * to each section. of() finds a row by position, not by search, so the order of the rows must
 * match the numeric values of NavItem.
 */
#include "app/dashboard/SectionPage.h"

namespace kestrova::app {
namespace {

using core::MonitorSurface;
using N = NavItem;

} // namespace

// Sections may share a view: cpu and memory both open ProcessesPage.qml with the processes
// surface. A row with std::nullopt names no monitor surface.
const QList<SectionPage>& SectionPage::table() {
    static const QList<SectionPage> rows = {
        {N::rig, QStringLiteral("rig"), QStringLiteral("RigPage.qml"), MonitorSurface::overview},
        {N::overview, QStringLiteral("overview"), QStringLiteral("OverviewPage.qml"), MonitorSurface::overview},
        {N::advisor, QStringLiteral("advisor"), QStringLiteral("AdvisorPage.qml"), std::nullopt},
        {N::tracer, QStringLiteral("tracer"), QStringLiteral("TracerPage.qml"), MonitorSurface::tracer},
        {N::benchmark, QStringLiteral("benchmark"), QStringLiteral("BenchmarkPage.qml"), std::nullopt},
        {N::cpu, QStringLiteral("processes"), QStringLiteral("ProcessesPage.qml"), MonitorSurface::processes},
        {N::cores, QStringLiteral("cores"), QStringLiteral("CoresPage.qml"), MonitorSurface::cores},
        {N::memory, QStringLiteral("processes"), QStringLiteral("ProcessesPage.qml"), MonitorSurface::processes},
        {N::network, QStringLiteral("network"), QStringLiteral("NetworkPage.qml"), MonitorSurface::network},
        {N::aiusage, QStringLiteral("aiusage"), QStringLiteral("AIUsagePage.qml"), MonitorSurface::aiUsage},
        {N::streams, QStringLiteral("streams"), QStringLiteral("StreamsPage.qml"), MonitorSurface::streams},
        {N::fleet, QStringLiteral("fleet"), QStringLiteral("FleetPage.qml"), std::nullopt},
        {N::drives, QStringLiteral("drives"), QStringLiteral("DrivesPage.qml"), MonitorSurface::drives},
        {N::diskio, QStringLiteral("diskio"), QStringLiteral("DiskIOPage.qml"), MonitorSurface::diskIO},
        {N::storage, QStringLiteral("storage"), QStringLiteral("StoragePage.qml"), std::nullopt},
        {N::cache, QStringLiteral("cache"), QStringLiteral("CachePage.qml"), std::nullopt},
        {N::uninstall, QStringLiteral("uninstall"), QStringLiteral("UninstallPage.qml"), MonitorSurface::installedApps},
        {N::startup, QStringLiteral("startup"), QStringLiteral("StartupPage.qml"), std::nullopt},
        {N::guide, QStringLiteral("guide"), QStringLiteral("GuidePage.qml"), std::nullopt},
        {N::sensors, QStringLiteral("sensors"), QStringLiteral("SensorsPage.qml"), MonitorSurface::sensors},
        {N::settings, QStringLiteral("settings"), QStringLiteral("SettingsPage.qml"), std::nullopt},
    };
    // Catches a section added to NavItem without a row here. It checks the count only; a wrong
    // order is caught in of(). Q_ASSERT is dropped from release builds.
    Q_ASSERT(rows.size() == NavItem::count);
    return rows;
}

// The returned reference points into the static table, so it stays valid and callers needn't copy
// the row.
const SectionPage& SectionPage::of(NavItem item) {
    const SectionPage& row = table().at(item.value());
    // Two swapped rows would pass the count check but open the wrong page, so the row found is
    // compared with the section asked for.
    Q_ASSERT(row.section == item.value());
    return row;
}

} // namespace kestrova::app
