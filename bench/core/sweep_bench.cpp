// Cost of one steady-state process sweep. The last line printed, "ratio <sweep/bare>", compares a
// live sweep with a loop that opens, reads and closes the files such a sweep reads (the /proc listing
// and each process's stat): below 1 where the sweep's kept stat files spare it the opening and closing,
// and what is left above the kernel's generating of the text is parsing, identity and bookkeeping.
#include "core/ProcessEnumerator.h"
#include "platform/Port.h"
#include "platform/linux/ProcProcessTable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "../support/PairedMedians.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>

using namespace kestrova;

namespace {

// A /proc tree of n processes with the files a sweep and an identity lookup read.
QString makeTree(QTemporaryDir& dir, int n) {
    const QString proc = dir.path() + QStringLiteral("/proc");
    for (int i = 0; i < n; ++i) {
        const int pid = 1000 + i;
        const QString d = proc + QLatin1Char('/') + QString::number(pid);
        QDir().mkpath(d);
        QFile stat(d + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::WriteOnly)) return {};
        stat.write(QStringLiteral(
                       "%1 (worker-%2) S 1 %1 %1 0 -1 4194304 120 0 0 0 %3 %4 0 0 20 0 4 0 %5 104857600 %6 "
                       "18446744073709551615 1 1 0 0 0 0 0 0 0 0 0 0 17 3 0 0 0 0 0\n")
                       .arg(pid)
                       .arg(i % 60)
                       .arg(i * 7)
                       .arg(i * 3)
                       .arg(10000 + i)
                       .arg(2000 + i)
                       .toUtf8());
        QFile statm(d + QStringLiteral("/statm"));
        if (!statm.open(QIODevice::WriteOnly)) return {};
        statm.write(QStringLiteral("25600 %1 1200 20 0 9000 0\n").arg(2000 + i).toUtf8());
        QFile comm(d + QStringLiteral("/comm"));
        if (!comm.open(QIODevice::WriteOnly)) return {};
        comm.write(QStringLiteral("worker-%1\n").arg(i % 60).toUtf8());
        QFile::link(QStringLiteral("/opt/bench/bin/worker-%1").arg(i % 60), d + QStringLiteral("/exe"));
    }
    return dir.path();
}

// Reads the listing and every stat file, as a steady-state sweep does, and nothing else.
size_t bareRead(const std::string& procDir) {
    size_t bytes = 0;
    char buf[4096];
    char path[4096 + 64];
    DIR* d = ::opendir(procDir.c_str());
    if (!d) return 0;
    while (const dirent* e = ::readdir(d)) {
        if (e->d_name[0] < '1' || e->d_name[0] > '9') continue;
        std::snprintf(path, sizeof path, "%s/%s/stat", procDir.c_str(), e->d_name);
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) bytes += static_cast<size_t>(n);
        ::close(fd);
    }
    ::closedir(d);
    return bytes;
}

void steadySweeps(benchmark::State& state) {
    auto baseline = core::ProcessEnumerator::sample({}).baseline;
    for (auto _ : state) {
        auto s = core::ProcessEnumerator::sample(baseline);
        benchmark::DoNotOptimize(s.processes.data());
        baseline = std::move(s.baseline);
    }
}

void BM_SweepLive(benchmark::State& state) {
    steadySweeps(state);
}

void BM_SweepFixture1000(benchmark::State& state) {
    QTemporaryDir dir;
    const QString root = makeTree(dir, 1000);
    if (root.isEmpty()) {
        state.SkipWithError("could not write the fixture tree");
        return;
    }
    platform::ScopedPort<platform::ProcessTable> port(
        std::make_shared<platform::linux_::ProcProcessTable>(root));
    steadySweeps(state);
    state.SetItemsProcessed(state.iterations() * 1000);
}

void BM_BareReadLive(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(bareRead("/proc"));
}

void BM_BareReadFixture1000(benchmark::State& state) {
    QTemporaryDir dir;
    const QString root = makeTree(dir, 1000);
    const std::string proc = (root + QStringLiteral("/proc")).toStdString();
    for (auto _ : state)
        benchmark::DoNotOptimize(bareRead(proc));
}

BENCHMARK(BM_SweepLive)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SweepFixture1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareReadLive)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareReadFixture1000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    auto baseline = core::ProcessEnumerator::sample({}).baseline;
    const auto m = kestrova::bench::pairedMedians(
        41, [&] { baseline = core::ProcessEnumerator::sample(baseline).baseline; },
        [] { benchmark::DoNotOptimize(bareRead("/proc")); });
    std::printf("sweep %.1f us, bare %.1f us (medians of 41)\n", m.measured, m.reference);
    kestrova::bench::printRatio(m);
    return 0;
}
