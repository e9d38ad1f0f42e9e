// Cost of one sensors poll. The last line printed, "ratio <poll/bare>", compares a poll over a generated
// hwmon tree (5 chips, 40 temperatures with labels, 4 fans with limits) with reading the same files bare.
#include "hardware/SensorsMonitor.h"
#include "platform/fake/FakeSmcTransport.h"
#include "platform/linux/HwmonSensorSource.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "../support/PairedMedians.h"

#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

using namespace kestrova;

namespace {

// Writes the tree on construction and records each path in `files`, so the bare read covers the
// same files the poll can find. That makes 97: 5 names, 80 temperature files and 12 fan files.
// QTemporaryDir deletes them with the object.
struct Tree {
    QTemporaryDir dir;
    std::vector<std::string> files;
    Tree() {
        auto put = [this](const QString& path, const QByteArray& text) {
            // Sections 0 to -2 drop the file name, which leaves the directory to create.
            QDir().mkpath(path.section(u'/', 0, -2));
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(text);
            files.push_back(path.toStdString());
        };
        const QString hw = dir.path() + "/sys/class/hwmon/hwmon";
        for (int chip = 0; chip < 5; ++chip) {
            const QString base = hw + QString::number(chip) + u'/';
            put(base + "name", chip == 0 ? "coretemp\n" : "nct6798\n");
            for (int t = 1; t <= 8; ++t) {
                // hwmon gives temperatures in thousandths of a degree Celsius: t = 1 writes 40500,
                // which is 40.5 degrees, and t = 8 writes 44000.
                put(base + QStringLiteral("temp%1_input").arg(t), QByteArray::number(40000 + t * 500) + '\n');
                put(base + QStringLiteral("temp%1_label").arg(t), "Core " + QByteArray::number(t) + '\n');
            }
            // The fans sit on one chip only; the other four have temperatures alone.
            if (chip == 1)
                for (int f = 1; f <= 4; ++f) {
                    put(base + QStringLiteral("fan%1_input").arg(f), "1200\n");
                    put(base + QStringLiteral("fan%1_min").arg(f), "300\n");
                    put(base + QStringLiteral("fan%1_max").arg(f), "3000\n");
                }
        }
    }
};

// Built on the first call and shared by both sides of the comparison, then removed when the
// program exits.
Tree& tree() {
    static Tree t;
    return t;
}

// The reference cost: one open, read and close per file, with no parsing. The generated files are
// a few bytes long, so a single read into the buffer takes each one whole. The byte total is
// returned so that the reads have a result to keep.
size_t bareRead(const std::vector<std::string>& files) {
    char buf[4096];
    size_t total = 0;
    for (const auto& path : files) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) total += static_cast<size_t>(n);
        ::close(fd);
    }
    return total;
}

// Builds the transport and the chip source anew on each call, so their construction is part of the
// measured cost.
hardware::SensorsMonitor::Poll poll() {
    platform::fake::FakeSmcTransport smc;
    smc.opened = {false, 0}; // no controller, as on every machine but an Intel Mac
    platform::linux_::HwmonSensorSource chips(tree().dir.path());
    return hardware::SensorsMonitor::poll(smc, chips);
}

void BM_SensorsPoll(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(poll().temperatures.size());
    // These polls run after the timed loop and do not count in its time; the counters show how
    // many sensors the poll found in the tree.
    state.counters["temperatures"] = static_cast<double>(poll().temperatures.size());
    state.counters["fans"] = static_cast<double>(poll().fans.size());
}

void BM_BareRead(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(bareRead(tree().files));
}

BENCHMARK(BM_SensorsPoll)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareRead)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // The first function is the one measured and the second the reference, so the ratio is poll
    // over bare.
    const auto m = kestrova::bench::pairedMedians(
        101, [] { benchmark::DoNotOptimize(poll().temperatures.size()); },
        [] { benchmark::DoNotOptimize(bareRead(tree().files)); });
    std::printf("poll %.1f us, bare %.1f us (medians of 101)\n", m.measured, m.reference);
    kestrova::bench::printRatio(m);
    return 0;
}
