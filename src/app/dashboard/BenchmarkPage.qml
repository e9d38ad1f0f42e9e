pragma ComponentBehavior: Bound
import QtQuick
import Kestrova.App
import Kestrova.BenchmarkViews

// The Benchmark section's page: the container's engine, and the monitor's last sample for the pre-run line.
BenchmarkView {
    id: page
    required property ServiceEnvironment services
    required property DashboardModel dashboard
    property string section
    engine: page.services.benchmarks
    monitor: page.services.monitor
}
