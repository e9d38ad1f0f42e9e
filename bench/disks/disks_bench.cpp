#include "disks/DiskIOMonitor.h"
#include "platform/fake/FakeProcessIO.h"
#include "platform/linux/ProcProcessIO.h"

#include <benchmark/benchmark.h>

using namespace kestrova;
using disks::DiskIOMonitor;

namespace {

DiskIOMonitor::Identity plainName(qint32 pid) { return {QStringLiteral("pid ") + QString::number(pid), std::nullopt}; }

// A pass over the real /proc, with the previous pass as its baseline, as the timer runs it.
void BM_DiskIOPassLive(benchmark::State& state) {
    platform::linux_::ProcProcessIO io;
    auto previous = DiskIOMonitor::compute({}, {}, QDateTime::currentDateTimeUtc(), io, plainName);
    for (auto _ : state) {
        auto r = DiskIOMonitor::compute(previous.newPrevious, previous.newNameCache,
                                        QDateTime::currentDateTimeUtc(), io, plainName);
        benchmark::DoNotOptimize(r.globalWrite);
    }
    state.counters["processes"] = static_cast<double>(previous.newPrevious.size() + previous.restricted);
}
BENCHMARK(BM_DiskIOPassLive)->Unit(benchmark::kMillisecond);

// The pass's own work (rates, listing, sorting, name cache) without file reads, for n processes that
// all read and write.
void BM_DiskIOPassBookkeeping(benchmark::State& state) {
    platform::fake::FakeProcessIO io;
    const int n = static_cast<int>(state.range(0));
    for (int pid = 1; pid <= n; ++pid) {
        io.pids.push_back(pid);
        io.readings.insert(pid, {platform::ProcessIOStatus::ok, {quint64(pid) * 10, quint64(pid) * 20, 0, 0, 0}});
    }
    const QDateTime start = QDateTime::currentDateTimeUtc();
    auto previous = DiskIOMonitor::compute({}, {}, start, io, plainName);
    for (auto& r : io.readings) r.counters.writeBytes += 4096;
    for (auto _ : state) {
        auto r = DiskIOMonitor::compute(previous.newPrevious, previous.newNameCache, start.addSecs(5), io, plainName);
        benchmark::DoNotOptimize(r.newProcesses.size());
    }
}
BENCHMARK(BM_DiskIOPassBookkeeping)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
