#include "core/Shell.h"

#include <benchmark/benchmark.h>

#include <QList>

using kestrova::core::Shell;

namespace {

const QString trueTool = QStringLiteral("/bin/true");

// One /bin/true from admission to its (empty) output: spawn, drain, pidfd exit, reap.
void spawnToResult(benchmark::State& state) {
    Shell gate;
    for (auto _ : state)
        benchmark::DoNotOptimize(gate.runBlocking(trueTool, {}, false, 30));
}
BENCHMARK(spawnToResult)->UseRealTime()->Unit(benchmark::kMicrosecond);

// 20 callers at once on one gate: six run, fourteen wait their turn; the time is for all twenty.
void twentyCallersOneGate(benchmark::State& state) {
    Shell gate;
    for (auto _ : state) {
        QList<QFuture<QByteArray>> runs;
        for (int i = 0; i < 20; ++i)
            runs << gate.runRaw(trueTool, {}, false, 30);
        for (auto& run : runs)
            run.waitForFinished();
    }
    state.SetItemsProcessed(state.iterations() * 20);
}
BENCHMARK(twentyCallersOneGate)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
