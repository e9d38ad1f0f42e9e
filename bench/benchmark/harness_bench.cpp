// Runs the disk and GPU kinds through the suite runner beside a standard tool on the same disk and
// device, and prints "ratio <kind> <ours/reference>". Expected: sequential write and read within 15 % of
// `dd` with direct I/O and 4 MiB blocks (oflag=direct conv=notrunc,fsync / iflag=direct) on a file of the same
// size in the same folder; the GPU figure the same order as `clpeak`'s best single-precision rate on
// the same device (its vector kernels reach more than one scalar chain per work item, so expect 0.1–1).
// Usage: harness_bench [folder] (default: the program's cache folder's filesystem, $XDG_CACHE_HOME).
#include "benchmark/BenchmarkDisk.h"
#include "benchmark/BenchmarkGPU.h"
#include "benchmark/BenchmarkSuite.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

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
    const auto write = runDiskBenchmark(BenchmarkKind::diskSequentialWrite, *scratch, flag);
    const auto read = runDiskBenchmark(BenchmarkKind::diskSequentialRead, *scratch, flag);
    closeBenchmarkDisk(scratch);

    const QString file = folder + QStringLiteral("/dd.bin");
    double ddWrite = 0, ddRead = 0;
    // Best of three, as the runner takes the best of its three passes; after the first, dd writes over
    // blocks that exist, as the write pass does.
    for (int i = 0; i < 3; ++i) {
        ddWrite = std::max(ddWrite, ddRate(run(QStringLiteral("dd"), {"if=/dev/zero", "of=" + file, "bs=4M", "count=64",
                                                                      "oflag=direct", "conv=notrunc,fsync"})));
        ddRead = std::max(ddRead, ddRate(run(QStringLiteral("dd"), {"if=" + file, "of=/dev/null", "bs=4M", "iflag=direct"})));
    }
    QFile::remove(file);
    if (!write.value || !read.value || ddWrite <= 0 || ddRead <= 0)
        return (void)std::fprintf(stderr, "disk: no figure (ours %s, dd %.0f / %.0f)\n",
                                  qPrintable(write.skipReason.value_or(read.skipReason.value_or(QString()))), ddWrite, ddRead);
    ratio("diskSequentialWrite", *write.value * 1e6 / ddWrite);
    ratio("diskSequentialRead", *read.value * 1e6 / ddRead);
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
    QTemporaryDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) + QStringLiteral("/harness_bench-XXXXXX")
                               : QDir::tempPath() + QStringLiteral("/harness_bench-XXXXXX"));
    if (argc > 1) {
        // The scratch file goes where dd writes: the same filesystem for both.
        ::setenv("XDG_CACHE_HOME", QFile::encodeName(dir.path()).constData(), 1);
    }
    const QString folder = argc > 1 ? dir.path() : QFileInfo(BenchmarkDisk::scratchPath()).path();
    QDir().mkpath(folder);
    disk(folder);
    gpu();
    return 0;
}
