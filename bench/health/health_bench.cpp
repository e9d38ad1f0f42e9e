/*
 * Times the three readings the process takes of itself (threads, open files and memory footprint)
 * and the evaluation of a long series of such readings. Each probe is built before its timed loop,
 * so only the call itself counts. The main function sets the offscreen platform before it creates
 * the application, because Qt picks its platform plugin there.
 */
#include "health/HealthIssue.h"
#include "platform/linux/ProcSelfProbe.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <benchmark/benchmark.h>

using namespace kestrova;

static void ProbeThreads(benchmark::State& state) {
    platform::linux_::ProcSelfProbe probe;
    for (auto _ : state) benchmark::DoNotOptimize(probe.threads());
}
BENCHMARK(ProbeThreads);

static void ProbeOpenFiles(benchmark::State& state) {
    platform::linux_::ProcSelfProbe probe;
    for (auto _ : state) benchmark::DoNotOptimize(probe.openFiles());
}
BENCHMARK(ProbeOpenFiles);

static void ProbeFootprint(benchmark::State& state) {
    platform::linux_::ProcSelfProbe probe;
    for (auto _ : state) benchmark::DoNotOptimize(probe.footprintBytes());
}
BENCHMARK(ProbeFootprint);

// The 360 readings are steady: threads cycle through 20, 21 and 22, and the footprint stays
// between 100 MiB and 24 KiB above it. Reading 8, for example, has 22 threads and 100 MiB plus
// 4096 bytes.
static void EvaluateFullHistory(benchmark::State& state) {
    QList<health::HealthReading> history;
    for (int i = 0; i < 360; ++i) {
        health::HealthReading r;
        r.threads = 20 + i % 3;
        r.footprintBytes = (100ull << 20) + static_cast<std::uint64_t>(i % 7) * 4096;
        history.append(r);
    }
    for (auto _ : state) benchmark::DoNotOptimize(health::evaluateHealth(history));
}
BENCHMARK(EvaluateFullHistory);

int main(int argc, char** argv) {
    // Load the Qt Quick stack so the mappings resemble the running program's.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QQuickWindow window;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
