#include "core/CPUTopology.h"
#include "overview/MemoryCleaner.h"
#include "platform/fake/FakeMemoryRegions.h"
#include "platform/linux/LinuxCpuTopologySource.h"

#include <benchmark/benchmark.h>

namespace {

using kestrova::overview::MemoryCleaner;

// One probe of this machine's /proc and /sys, as CPUTopology::current does once per process.
void BM_TopologyProbe(benchmark::State& state) {
    const kestrova::platform::LinuxCpuTopologySource source;
    for (auto _ : state) {
        auto topology = kestrova::core::CPUTopology::probe(source.read());
        benchmark::DoNotOptimize(topology);
    }
}
BENCHMARK(BM_TopologyProbe)->Unit(benchmark::kMicrosecond);

// The worker's own cost for a 12 GiB target (96 regions of 32,768 pages) with nothing really claimed:
// the clock checks, the figure reads and the page loop bookkeeping.
class BenchPlatform final : public kestrova::overview::MemoryCleanerPlatform {
public:
    std::optional<int> pressureLevel() override { return 1; }
    std::optional<quint64> freeMemoryBytes() override { return quint64(8) << 30; }
    quint64 availableMemoryBytes() override { return quint64(14) << 30; }
    quint64 physicalMemoryBytes() override { return quint64(16) << 30; }
    std::optional<quint64> cgroupHeadroomBytes() override { return std::nullopt; }
    kestrova::platform::MemoryRegions& regions() override { return fake; }
    std::chrono::steady_clock::time_point steadyNow() override { return std::chrono::steady_clock::now(); }
    QDateTime now() override { return {}; }
    void settle(std::chrono::milliseconds) override {}
    void after(std::chrono::milliseconds, QObject*, std::function<void()>) override {}

    kestrova::platform::fake::FakeMemoryRegions fake;
};

void BM_CleanerPassFakeAllocator(benchmark::State& state) {
    for (auto _ : state) {
        BenchPlatform platform;
        const auto report = MemoryCleaner::boostWorker(platform, {});
        benchmark::DoNotOptimize(report);
    }
}
BENCHMARK(BM_CleanerPassFakeAllocator)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
