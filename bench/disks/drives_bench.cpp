// Cost of one steady-state drive sample. The last line printed, "ratio <sample/bare>", compares a live
// sample (counters and mounted devices, no identities or volumes) with a loop that only reads the two
// files such a sample reads, /proc/diskstats and /proc/self/mountinfo. Measure with the release preset
// (build/release/bench/disks/drives_bench): the debug build's sanitizers swamp the parsing.
#include "disks/DriveMonitor.h"
#include "platform/Clock.h"
#include "platform/linux/SysfsBlockStorage.h"

#include <algorithm>
#include "../support/PairedMedians.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

using namespace kestrova;
using disks::DriveMonitor;

namespace {

size_t readWhole(const char* path) {
    static thread_local std::string buf(64 * 1024, '\0');
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    size_t total = 0;
    for (ssize_t n; (n = ::read(fd, buf.data(), buf.size())) > 0;) total += static_cast<size_t>(n);
    ::close(fd);
    return total;
}

size_t bareRead() { return readWhole("/proc/diskstats") + readWhole("/proc/self/mountinfo"); }

struct Steady {
    platform::linux_::SysfsBlockStorage storage;
    std::shared_ptr<platform::Clock> clock = platform::Clock::makeDefault();
    QSet<QString> names, mounts;
    Steady() {
        // The first sample is the full one; what follows is what every tick costs.
        const auto first = DriveMonitor::takeSample(storage, *clock, true, {}, {});
        for (auto it = first.identities->cbegin(); it != first.identities->cend(); ++it) names.insert(it.key());
        mounts = first.mounts;
    }
    bool sample() { return DriveMonitor::takeSample(storage, *clock, false, names, mounts).identities.has_value(); }
};

void BM_DriveSampleSteadyLive(benchmark::State& state) {
    Steady s;
    for (auto _ : state) benchmark::DoNotOptimize(s.sample());
}
BENCHMARK(BM_DriveSampleSteadyLive)->Unit(benchmark::kMicrosecond);

void BM_DriveBareReadLive(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(bareRead());
}
BENCHMARK(BM_DriveBareReadLive)->Unit(benchmark::kMicrosecond);

// A full enumeration over the NVMe, USB, SATA, LUKS and btrfs fixture tree.
void BM_DriveSampleFullFixture(benchmark::State& state) {
    platform::linux_::SysfsBlockStorage storage(QStringLiteral(KESTROVA_FIXTURES "/block-layout"));
    auto clock = platform::Clock::makeDefault();
    for (auto _ : state) benchmark::DoNotOptimize(DriveMonitor::takeSample(storage, *clock, true, {}, {}).volumes);
}
BENCHMARK(BM_DriveSampleFullFixture)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    Steady s;
    const auto m = kestrova::bench::pairedMedians(
        201, [&] { benchmark::DoNotOptimize(s.sample()); }, [] { benchmark::DoNotOptimize(bareRead()); });
    std::printf("sample %.1f us, bare %.1f us (medians of 201)\n", m.measured, m.reference);
    kestrova::bench::printRatio(m);
    return 0;
}
