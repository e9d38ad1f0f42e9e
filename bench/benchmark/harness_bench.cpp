// Runs the disk and GPU kinds through the suite runner beside a standard tool on the same disk and
// device, and prints "ratio <kind> <ours/reference>". Expected: sequential write and read within 15 % of
// `dd` with direct I/O and 4 MiB blocks (oflag=direct conv=notrunc,fsync / iflag=direct) on a file of the same
// size in the same folder; the GPU figure the same order as `clpeak`'s best single-precision rate on
// the same device (its vector kernels reach more than one scalar chain per work item, so expect 0.1–1).
// The disk figures are the median of several rounds, each timing ours and dd back to back, taking turns
// at going first: a virtual disk's speed drifts between runs, and the two sides of a round drift alike.
// Usage: harness_bench [folder] [rounds] (defaults: the program's cache folder's filesystem,
// $XDG_CACHE_HOME, and 5 rounds; "" for the default folder). It also prints how far dd drifts against
// itself over the rounds.
#include "benchmark/BenchmarkDisk.h"
#include "benchmark/BenchmarkGPU.h"
#include "benchmark/BenchmarkSuite.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace kestrova::benchmark;

namespace {

constexpr std::int64_t fileSize = 268'435'456;

QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    p.waitForFinished(600'000);
    return QString::fromLocal8Bit(p.readAll());
}

void ratio(const char* kind, double value) { std::printf("ratio %s %.3f\n", kind, value); }

// The median of a round's ratios, with their spread.
void medianRatio(const char* kind, std::vector<double> values) {
    if (values.empty()) return;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    ratio(kind, n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
    std::printf("spread %s %.3f..%.3f over %zu rounds\n", kind, values.front(), values.back(), n);
}

int rounds = 5;

// dd's summary: "268435456 bytes (268 MB, 256 MiB) copied, 0.81 s, 331 MB/s"; bytes per second.
double ddRate(const QString& out) {
    const auto m = QRegularExpression(QStringLiteral("(\\d+) bytes .*copied, ([0-9.]+) s")).match(out);
    if (!m.hasMatch() || m.captured(2).toDouble() <= 0) return 0;
    return m.captured(1).toDouble() / m.captured(2).toDouble();
}

void disk(const QString& folder) {
    BenchmarkCancellation flag;
    std::unique_ptr<BenchmarkDisk> scratch;
    try {
        scratch = std::make_unique<BenchmarkDisk>(fileSize);
    } catch (const BenchmarkDisk::Failure& failure) {
        std::fprintf(stderr, "disk: %s\n", qPrintable(failure.description()));
        return;
    }
    const QString file = folder + QStringLiteral("/dd.bin");
    std::vector<double> writes, reads, ddWrites, ddReads;
    // dd as the runner does it: one pass to warm up, then the best of three; after the first pass it
    // writes over blocks that exist, as the write pass does.
    const auto ddBest = [](const QStringList& args) {
        double best = 0;
        for (int pass = 0; pass < 4; ++pass) {
            const double rate = ddRate(run(QStringLiteral("dd"), args));
            if (pass > 0) best = std::max(best, rate);
        }
        return best;
    };
    const QStringList ddWriteArgs{"if=/dev/zero", "of=" + file, "bs=4M", "count=64", "oflag=direct", "conv=notrunc,fsync"};
    const QStringList ddReadArgs{"if=" + file, "of=/dev/null", "bs=4M", "iflag=direct"};
    for (int i = 0; i < rounds; ++i) {
        // Whoever goes second meets the first one's writes still draining from the host's cache, so the
        // rounds take turns.
        const bool oursFirst = i % 2 == 0;
        BenchmarkResult write, read;
        double ddWrite = 0, ddRead = 0;
        if (!oursFirst) ddWrite = ddBest(ddWriteArgs);
        write = runDiskBenchmark(BenchmarkKind::diskSequentialWrite, *scratch, flag);
        if (oursFirst) ddWrite = ddBest(ddWriteArgs);
        if (!oursFirst) ddRead = ddBest(ddReadArgs);
        read = runDiskBenchmark(BenchmarkKind::diskSequentialRead, *scratch, flag);
        if (oursFirst) ddRead = ddBest(ddReadArgs);
        if (!write.value || !read.value || ddWrite <= 0 || ddRead <= 0) {
            std::fprintf(stderr, "disk: no figure (ours %s, dd %.0f / %.0f)\n",
                         qPrintable(write.skipReason.value_or(read.skipReason.value_or(QString()))), ddWrite, ddRead);
            break;
        }
        writes.push_back(*write.value * 1e6 / ddWrite);
        reads.push_back(*read.value * 1e6 / ddRead);
        ddWrites.push_back(ddWrite / 1e6);
        ddReads.push_back(ddRead / 1e6);
    }
    closeBenchmarkDisk(scratch);
    QFile::remove(file);
    medianRatio("diskSequentialWrite", writes);
    medianRatio("diskSequentialRead", reads);
    // How far dd drifts against itself from round to round: the disk's own noise, which bounds how closely
    // any ratio above can be read.
    const auto drift = [](const char* kind, std::vector<double> rates) {
        if (rates.empty()) return;
        const auto [low, high] = std::minmax_element(rates.begin(), rates.end());
        std::printf("dd %s %.0f..%.0f MB/s (highest/lowest %.2f)\n", kind, *low, *high, *high / *low);
    };
    drift("write", ddWrites);
    drift("read", ddReads);
}

void gpu() {
    const auto device = BenchmarkGPU::systemDevice();
    if (!device) return (void)std::fprintf(stderr, "gpu: no OpenCL device\n");
    BenchmarkCancellation flag;
    const auto ours = runBenchmarkKind(BenchmarkKind::gpuCompute, 1, flag);
    if (!ours.value) return (void)std::fprintf(stderr, "gpu: %s\n", qPrintable(ours.skipReason.value_or(QString())));
    // clpeak lists every device; the block of ours starts at its "Device:" line.
    const QString out = run(QStringLiteral("clpeak"), {QStringLiteral("--compute-sp")});
    const qsizetype at = out.indexOf(QStringLiteral("Device: ") + device->name);
    if (at < 0) return (void)std::fprintf(stderr, "gpu: clpeak did not list %s:\n%s\n", qPrintable(device->name), qPrintable(out));
    const qsizetype next = out.indexOf(QStringLiteral("Device: "), at + 8);
    const QString block = out.mid(at, next < 0 ? -1 : next - at);
    double best = 0;
    for (auto it = QRegularExpression(QStringLiteral("float\\d*\\s*:\\s*([0-9.]+)")).globalMatch(block); it.hasNext();)
        best = std::max(best, it.next().captured(1).toDouble());
    if (best <= 0) return (void)std::fprintf(stderr, "gpu: clpeak gave no figure:\n%s\n", qPrintable(block));
    std::printf("gpu %s: ours %.2f GFLOPS, clpeak %.2f GFLOPS\n", qPrintable(device->name), *ours.value, best);
    ratio("gpuCompute", *ours.value / best);
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 2) rounds = std::max(1, std::atoi(argv[2]));
    // An empty folder argument (to give only the rounds) means the default.
    const bool given = argc > 1 && argv[1][0] != '\0';
    QTemporaryDir dir(given ? QString::fromLocal8Bit(argv[1]) + QStringLiteral("/harness_bench-XXXXXX")
                            : QDir::tempPath() + QStringLiteral("/harness_bench-XXXXXX"));
    if (given) {
        // The scratch file goes where dd writes: the same filesystem for both.
        ::setenv("XDG_CACHE_HOME", QFile::encodeName(dir.path()).constData(), 1);
    }
    const QString folder = given ? dir.path() : QFileInfo(BenchmarkDisk::scratchPath()).path();
    QDir().mkpath(folder);
    disk(folder);
    gpu();
    return 0;
}
