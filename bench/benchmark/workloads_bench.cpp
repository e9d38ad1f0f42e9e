// Runs each workload beside a standard tool or loop doing the same job on the same threads and prints
// "ratio <kind> <ours/reference>". Expected: crypto within 10 % of `openssl speed`, compression within
// 15 % of `zstd -b` at the same level on the same text, bandwidth 0.65–1.15 × a memcpy loop; the kinds
// without a standard tool print how twice the work compares with twice the time (1.00 is linear).
// Each figure is the median of several rounds, each timing ours and the reference back to back, so a
// machine whose speed drifts between runs (a shared virtual machine) moves both sides of a round alike.
// Usage: workloads_bench [threads] [rounds] (defaults 4 and 5).
#include "benchmark/BenchmarkWorkloads.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

using namespace kestrova::benchmark;
using namespace kestrova::benchmark::BenchmarkWorkloads;

namespace {

double seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Best of three, each pass running `perThread(t)` on every thread at once.
double bestParallel(int threads, const std::function<void(int)>& perThread) {
    double best = 1e300;
    for (int pass = 0; pass < 3; ++pass) {
        best = std::min(best, seconds([&] {
            std::vector<std::thread> pool;
            for (int t = 0; t < threads; ++t) pool.emplace_back(perThread, t);
            for (auto& th : pool) th.join();
        }));
    }
    return best;
}

QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    p.waitForFinished(600'000);
    return QString::fromLocal8Bit(p.readAll());
}

volatile std::uint64_t sink;
int rounds = 5;

// The median of the rounds' ratios, with their spread; a round whose reference gave no figure is left out.
void ratio(const char* kind, const std::function<double()>& round) {
    std::vector<double> values;
    for (int i = 0; i < rounds; ++i)
        if (const double v = round(); v > 0 && std::isfinite(v)) values.push_back(v);
    if (values.empty()) return (void)std::fprintf(stderr, "%s: no round gave a figure\n", kind);
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    std::printf("ratio %s %.3f\n", kind, median);
    std::printf("spread %s %.3f..%.3f over %zu rounds\n", kind, values.front(), values.back(), n);
}

void crypto(int threads) {
    const std::int64_t bytes = 256ll << 20;
    std::vector<std::unique_ptr<Digest>> digests;
    for (int t = 0; t < threads; ++t) digests.push_back(std::make_unique<Digest>(repeatedByteData(char(0xA5), 1 << 20)));
    ratio("crypto", [&] {
        const double t = bestParallel(threads, [&](int i) { sink = digests[i]->run(bytes).first; });
        const double ours = threads * static_cast<double>(bytes) / t;
        // The last column of the summary line is thousands of bytes per second for 1 MiB blocks.
        const QString out = run(QStringLiteral("openssl"), {"speed", "-evp", "sha256", "-bytes", "1048576", "-seconds",
                                                             "2", "-multi", QString::number(threads)});
        const auto match = QRegularExpression(QStringLiteral("sha256\\s+([0-9.]+)k\\s*$"),
                                              QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption)
                               .globalMatch(out);
        double reference = 0;
        for (auto it = match; it.hasNext();) reference = it.next().captured(1).toDouble() * 1000;
        if (reference <= 0) return std::fprintf(stderr, "openssl speed gave no figure:\n%s\n", qPrintable(out)), 0.0;
        return ours / reference;
    });
}

void compression() {
    const QByteArray source = textLikeData(32ll << 20);
    Codec codec(source, (32ll << 20) + 4096, 32ll << 20);
    codec.run();
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("text")));
    if (!file.open(QIODevice::WriteOnly) || file.write(source) != source.size()) return;
    file.close();
    ratio("compression", [&] {
        // zstd -b reports the best of the passes it fits in its time (-i3: three seconds a side); ours is
        // the best of as many round trips as fill about as long.
        double best = 1e300;
        for (int i = 0; i < 5; ++i) best = std::min(best, seconds([&] { sink = codec.run().first; }));
        const double ours = source.size() / best;
        const QString out = run(QStringLiteral("zstd"), {QStringLiteral("-b%1").arg(Codec::level), "-i3", file.fileName()});
        // "... , 450.1 MB/s , 1500.3 MB/s": compression and decompression rates of the source, 10^6 bytes.
        auto it = QRegularExpression(QStringLiteral("([0-9.]+) MB/s\\s*,\\s*([0-9.]+) MB/s")).globalMatch(out);
        double c = 0, d = 0;
        while (it.hasNext()) {
            const auto m = it.next();
            c = m.captured(1).toDouble() * 1e6;
            d = m.captured(2).toDouble() * 1e6;
        }
        if (c <= 0 || d <= 0) return std::fprintf(stderr, "zstd -b gave no figure:\n%s\n", qPrintable(out)), 0.0;
        return ours / (1 / (1 / c + 1 / d));
    });
}

void bandwidth(int threads) {
    const std::int64_t count = (384ll << 20) / 24 / threads;
    std::vector<std::unique_ptr<Triad>> triads;
    for (int t = 0; t < threads; ++t) triads.push_back(std::make_unique<Triad>(count));
    const std::int64_t reps = 10;
    // The same bytes in two arrays of the same size, copied: each copy reads one and writes one.
    std::vector<std::vector<double>> from(threads, std::vector<double>(count, 1.0)), to(threads, std::vector<double>(count));
    ratio("memoryBandwidth", [&] {
        const double tTriad = bestParallel(threads, [&](int i) { sink = triads[i]->run(reps).first; });
        const double ours = threads * reps * count * 24.0 / tTriad;
        const double tCopy = bestParallel(threads, [&](int i) {
            for (int r = 0; r < reps; ++r) std::memcpy(to[i].data(), from[i].data(), count * sizeof(double));
            sink = static_cast<std::uint64_t>(to[i][count - 1]);
        });
        const double reference = threads * reps * count * 16.0 / tCopy;
        return ours / reference;
    });
}

// Twice the work against twice the time: 1.00 means the time grows exactly with the work.
void linear(const char* kind, const std::function<void(std::int64_t)>& work, std::int64_t amount) {
    work(amount);
    ratio(kind, [&] {
        double once = 1e300, twice = 1e300;
        for (int i = 0; i < 3; ++i) {
            once = std::min(once, seconds([&] { work(amount); }));
            twice = std::min(twice, seconds([&] { work(2 * amount); }));
        }
        return twice / (2 * once);
    });
}

} // namespace

int main(int argc, char** argv) {
    const int threads = argc > 1 ? std::max(1, std::atoi(argv[1])) : 4;
    if (argc > 2) rounds = std::max(1, std::atoi(argv[2]));
    crypto(threads);
    compression();
    bandwidth(threads);
    linear("cpuIntegerSingle", [](std::int64_t n) { sink = integerKernel(n, uptimeSeed()).first; }, 100'000'000);
    Matrix matrix(320);
    linear("cpuFloatSingle", [&](std::int64_t n) { sink = matrix.run(n).first; }, 20);
    Chase chase;
    chase.init((128ll << 20) / 8);
    linear("memoryLatency", [&](std::int64_t n) { sink = chase.run(n).first; }, 20'000'000);
    return 0;
}
