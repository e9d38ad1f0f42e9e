#include "core/MetricHistory.h"
#include "core/SystemMonitor.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimeZone>
#include <benchmark/benchmark.h>

using namespace kestrova::core;

namespace {

// Totals only: per-core ticks, swap-out counter, memory, volume, swap, host ticks, pressure and the
// memory composition, all from the real /proc and filesystem.
void BM_SamplerPassWithoutSweep(benchmark::State& state) {
    SystemMonitor monitor;
    monitor.setProcessDetail(ProcessDetail::totals);
    for (auto _ : state) {
        monitor.refresh();
        benchmark::DoNotOptimize(monitor.snapshot().totalCPU);
    }
}
BENCHMARK(BM_SamplerPassWithoutSweep);

// One process pass as the dashboard runs it, against the live /proc: the sweep, ranking and grouping on
// the worker, then the hand-over on this thread (no views attached). Wall time, as this thread waits.
void BM_ProcessPass(benchmark::State& state) {
    SystemMonitor monitor;
    QEventLoop loop;
    QObject::connect(&monitor, &SystemMonitor::passFinished, &loop, &QEventLoop::quit);
    const auto pass = [&] {
        monitor.refreshProcesses();
        loop.exec();
    };
    pass();
    pass(); // a steady state: every process known from the sweep before
    for (auto _ : state) pass();
    state.counters["processes"] = static_cast<double>(monitor.processes().size());
}
BENCHMARK(BM_ProcessPass)->Unit(benchmark::kMicrosecond)->UseRealTime();

MetricHistory fullWeek(const QDateTime& end) {
    MetricHistory h;
    const qint64 last = MetricHistory::minuteNumber(end);
    for (qint64 m = last - 7 * 1440; m <= last; ++m) {
        h.minutes.push_back(m);
        h.values.push_back(static_cast<double>(m % 1000) / 10);
    }
    return h;
}

const QDateTime kEnd(QDate(2026, 12, 21), QTime(18, 54, 20), QTimeZone::utc());

void BM_WeekSeries(benchmark::State& state) {
    const MetricHistory h = fullWeek(kEnd);
    for (auto _ : state) benchmark::DoNotOptimize(h.series(60, kEnd, 604800));
}
BENCHMARK(BM_WeekSeries);

void BM_WeekCoverage(benchmark::State& state) {
    const MetricHistory h = fullWeek(kEnd);
    for (auto _ : state) benchmark::DoNotOptimize(h.coverage(kEnd, 604800));
}
BENCHMARK(BM_WeekCoverage);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
