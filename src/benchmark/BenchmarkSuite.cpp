/*
 * Runs benchmark kinds one after another and turns each into a rate or latency figure, or into a
 * skipped result with a reason. For the kinds that are not disk tests, a workload object is built
 * with its buffers, a probe is timed where the plan asks for one, and the probe time sets the pass
 * size. Disk tests take another path: they share one disk object, opened at the first disk kind
 * and closed at the end, and run at a fixed size. Both paths end in the same measuring loop, which
 * does an untimed warm-up, up to three timed passes with a cancellation check before each, and
 * keeps the best rate.
 */
#include "benchmark/BenchmarkSuite.h"

#include "benchmark/BenchmarkGPU.h"
#include "benchmark/WorkerPool.h"
#include "platform/DirectFileIO.h"
#include "platform/HostStats.h"
#include "platform/Port.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace kestrova::benchmark {
namespace {

using namespace BenchmarkWorkloads;

// The pass length that calibration aims for, in seconds. It is a target only, since the plan's
// lower and upper sizes can make a pass shorter or longer.
constexpr double targetSeconds = 0.35;
// A probe of half a millisecond or less is not used for scaling; calibratedSize then picks the
// upper size outright.
constexpr double probeThreshold = 0.0005;
// A timed pass must last at least this many seconds for its rate to count; exactly 2 ms still
// counts.
constexpr double shortestPass = 0.002;
constexpr int timedPasses = 3;
constexpr std::int64_t readsPerPass = 20'000;
constexpr std::int64_t gpuThreads = 1'048'576;
constexpr std::int64_t matrixSize = 320;

const QString tooQuick = QStringLiteral(
    "Every timed pass finished too quickly to be a real measurement, so no figure is reported rather than a wrong one.");
const QString cancelledBeforePass = QStringLiteral("Cancelled before the first timed pass finished.");

// The steady clock never goes backwards, which the callers need: they subtract unsigned readings,
// so an end before its start would wrap to a huge duration.
std::uint64_t steadyNanoseconds() {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

// A clock set in the environment replaces the steady one for the probe as well as the passes, so
// both are measured on the same time base.
std::function<std::uint64_t()> clockOf(const SuiteEnvironment& e) {
    return e.clockNanoseconds ? e.clockNanoseconds : steadyNanoseconds;
}

// Runs one batch over the pool and sums its slots (work in slot order, checksums wrapping); the slot
// arrays are made per batch, inside the timed region as the pass's own bookkeeping.
template <class PerWorker>
WorkloadOutcome batch(WorkerPool& pool, PerWorker&& perWorker) {
    const auto n = static_cast<std::size_t>(pool.size());
    std::vector<std::uint64_t> sums(n);
    std::vector<double> work(n);
    // Each worker writes only the slot of its own index, so no lock is needed. The loop below
    // reads the slots plainly, so it depends on run returning only after the workers have
    // finished.
    pool.run([&](std::int64_t i) {
        const WorkloadOutcome o = perWorker(i);
        sums[static_cast<std::size_t>(i)] = o.first;
        work[static_cast<std::size_t>(i)] = o.second;
    });
    WorkloadOutcome total{0, 0};
    for (std::size_t i = 0; i < n; ++i) {
        total.first += sums[i];
        total.second += work[i];
    }
    return total;
}

class IntegerSingle final : public KindWorkload {
public:
    WorkloadOutcome probe() override { return integerKernel(2'000'000, uptimeSeed()); }
    WorkloadOutcome pass(std::int64_t size) override { return integerKernel(size, uptimeSeed()); }
};

// The pass size is work per worker, not a total to be split: the probe times one kernel on its
// own, and every worker then runs the full calibrated size. With 8 workers and a size of
// 70,000,000, the pass covers 560,000,000 iterations. A pool of one skips batch and its slot
// arrays.
class IntegerMulti final : public KindWorkload {
public:
    explicit IntegerMulti(std::int64_t threads) : pool_(threads) {}
    WorkloadOutcome probe() override { return integerKernel(2'000'000, uptimeSeed()); }
    WorkloadOutcome pass(std::int64_t size) override {
        if (pool_.size() == 1) return integerKernelThread(size);
        return batch(pool_, [size](std::int64_t) { return integerKernelThread(size); });
    }

private:
    WorkerPool pool_;
};

// The single-thread matrix pass writes straight into the matrix's own product; its warm-up goes
// through `run`, as the multi-thread workers do.
WorkloadOutcome matrixInto(Matrix& m, std::int64_t size) {
    std::uint64_t checksum = 0;
    // The cast removes const from the product buffer so that the kernel can write into it; the
    // matrix itself is reached through a non-const reference.
    Matrix::runInto(const_cast<float*>(m.c().data()), size, m.n(), m.a().data(), m.b().data(), checksum);
    const double n = static_cast<double>(m.n());
    // Work is counted as 2n³ per repetition. At n = 320 that is 65,536,000, so a size of 10 counts
    // as 655,360,000.
    return {checksum, static_cast<double>(size) * (((n + n) * n) * n)};
}

class FloatSingle final : public KindWorkload {
public:
    FloatSingle() : matrix_(matrixSize) {}
    WorkloadOutcome probe() override { return matrix_.run(1); }
    WorkloadOutcome warmUp(std::int64_t size) override { return matrix_.run(size); }
    WorkloadOutcome pass(std::int64_t size) override { return matrixInto(matrix_, size); }

private:
    Matrix matrix_;
};

class FloatMulti final : public KindWorkload {
public:
    explicit FloatMulti(std::int64_t threads) : pool_(threads) {
        // One matrix per worker, because a run writes its product into the matrix. The count comes
        // from the pool, which also bounds the indices batch passes in, so each index has a
        // matrix; pool_ must therefore stay declared before matrices_.
        for (std::int64_t i = 0; i < pool_.size(); ++i) matrices_.push_back(std::make_unique<Matrix>(matrixSize));
    }
    WorkloadOutcome probe() override { return matrices_[0]->run(1); }
    WorkloadOutcome warmUp(std::int64_t size) override {
        if (pool_.size() == 1) return matrices_[0]->run(size);
        // With several workers the warm-up is a full pass, so each worker's own matrix has been
        // used before timing begins.
        return pass(size);
    }
    WorkloadOutcome pass(std::int64_t size) override {
        if (pool_.size() == 1) return matrixInto(*matrices_[0], size);
        return batch(pool_, [&](std::int64_t i) { return matrices_[static_cast<std::size_t>(i)]->run(size); });
    }

private:
    WorkerPool pool_;
    std::vector<std::unique_ptr<Matrix>> matrices_;
};

class Crypto final : public KindWorkload {
public:
    explicit Crypto(std::int64_t threads) : pool_(threads) {
        // Each worker gets its own digest and its own input buffer of 1,048,576 identical bytes,
        // so workers share no digest state during a pass.
        for (std::int64_t i = 0; i < pool_.size(); ++i)
            digests_.push_back(std::make_unique<Digest>(repeatedByteData(static_cast<char>(0xA5), 1'048'576)));
    }
    WorkloadOutcome probe() override { return digests_[0]->run(4'194'304); }
    WorkloadOutcome pass(std::int64_t size) override {
        if (pool_.size() == 1) return digests_[0]->run(size);
        return batch(pool_, [&](std::int64_t i) { return digests_[static_cast<std::size_t>(i)]->run(size); });
    }

private:
    WorkerPool pool_;
    std::vector<std::unique_ptr<Digest>> digests_;
};

// The size is ignored because one codec run is the whole pass. The plan for this kind is not
// calibrated, so no probe is overridden here.
class Compression final : public KindWorkload {
public:
    Compression() : codec_(textLikeData(33'554'432), 33'554'432 + 4'096, 33'554'432) {}
    WorkloadOutcome pass(std::int64_t) override { return codec_.run(); }

private:
    Codec codec_;
};

class Bandwidth final : public KindWorkload {
public:
    Bandwidth(std::int64_t threads, std::int64_t count) : pool_(threads), count_(count) {
        for (std::int64_t i = 0; i < pool_.size(); ++i) triads_.push_back(std::make_unique<Triad>(count));
    }
    WorkloadOutcome probe() override { return triads_[0]->run(1); }
    WorkloadOutcome warmUp(std::int64_t size) override {
        if (pool_.size() == 1) return triads_[0]->run(size);
        return pass(size);
    }
    WorkloadOutcome pass(std::int64_t size) override {
        if (pool_.size() == 1) {
            std::uint64_t checksum = 0;
            Triad& t = *triads_[0];
            Triad::runInto(t.a().data(), t, size, count_, checksum);
            // Counts 24 bytes per element and repetition, the same figure triadElementCount
            // divides by. With 2,097,152 elements, one repetition is 50,331,648 bytes.
            return {checksum, static_cast<double>(size) * (static_cast<double>(count_) * 24.0)};
        }
        return batch(pool_, [&](std::int64_t i) { return triads_[static_cast<std::size_t>(i)]->run(size); });
    }

private:
    WorkerPool pool_;
    std::int64_t count_;
    std::vector<std::unique_ptr<Triad>> triads_;
};

class Latency final : public KindWorkload {
public:
    explicit Latency(std::int64_t indices) { chase_.init(indices); }
    WorkloadOutcome probe() override { return chase_.run(1'000'000); }
    WorkloadOutcome pass(std::int64_t size) override { return chase_.run(size); }

private:
    Chase chase_;
};

// Construction can throw BenchmarkGPU::Failure, which makeKindWorkload turns into a skip reason.
// The work figure is the operation count the harness returns, not one computed here.
class Gpu final : public KindWorkload {
public:
    Gpu() : harness_(gpuThreads) {}
    WorkloadOutcome probe() override { return pass(2'000); }
    WorkloadOutcome pass(std::int64_t size) override {
        const auto [checksum, operations] = harness_.run(size);
        return {checksum, operations};
    }

private:
    BenchmarkGPU::Harness harness_;
};

// Collects the timed passes of one kind. Seconds and checksum include passes whose rate was
// rejected, while rates holds only those that counted, so the reported seconds can cover more
// passes than the reported repetitions.
struct Tally {
    QList<double> rates;
    std::int64_t rejected = 0;
    double seconds = 0;
    std::uint64_t checksum = 0;
};

// The warm-up, the three timed passes with their check points, and the result: shared by every kind.
BenchmarkResult measure(BenchmarkKind kind, const KindPlan& plan, const std::function<WorkloadOutcome()>& warmUp,
                        const std::function<WorkloadOutcome()>& pass, const BenchmarkCancellation& cancellation,
                        const std::function<std::uint64_t()>& clock) {
    warmUp();
    Tally t;
    for (int i = 0; i < timedPasses; ++i) {
        // Cancellation is looked at only between passes, so a pass under way runs to its end.
        // Passes already timed still give a result: cancelling after the first leaves one
        // repetition and a spread of 0.
        if (cancellation.cancelled()) break;
        const std::uint64_t start = clock();
        const WorkloadOutcome o = pass();
        const std::uint64_t end = clock();
        const double seconds = static_cast<double>(end - start) / 1e9;
        t.seconds += seconds;
        t.checksum += o.first;
        // Zero work means no rate, which is how a failed disk write, returned as zero work, stays
        // out of the figures. Latency plans are exempt from the work test.
        if (seconds > 0 && (plan.latency || o.second > 0)) {
            if (seconds >= shortestPass) t.rates.append(o.second / seconds);
            else ++t.rejected;
        }
    }
    if (t.rates.isEmpty()) return skippedResult(kind, t.rejected > 0 ? tooQuick : cancelledBeforePass);
    // The fastest pass is the reported one, since interference from other activity can only slow a
    // pass down. The slowest is used just for the spread: rates of 100 and 95 give 0.05.
    const double best = *std::max_element(t.rates.begin(), t.rates.end());
    const double worst = *std::min_element(t.rates.begin(), t.rates.end());
    BenchmarkResult r;
    r.kind = kind;
    // For latency the rate is steps per second, so it is inverted into nanoseconds per step:
    // 10,000,000 steps in 0.5 s is 20,000,000 per second, or 50 ns. Other kinds divide by the
    // plan's divisor, so 1e9 per second with a divisor of 1e6 is reported as 1000.
    const double value = plan.latency ? 1e9 / best : best / plan.divisor;
    // A non-finite figure is stored as 0, so infinity or NaN never reaches the value.
    r.value = std::isfinite(best) && std::isfinite(value) ? value : 0.0;
    r.spread = (best - worst) / best;
    r.repetitions = t.rates.size();
    r.seconds = t.seconds;
    r.checksum = t.checksum;
    return r;
}

// Seek, write the file over in 4 MiB transfers, flush to the medium; no work when any step fails.
WorkloadOutcome writePass(BenchmarkDisk& disk) {
    auto& io = platform::port<platform::DirectFileIO>();
    const int fd = disk.descriptor();
    if (io.seekToStart(fd) != 0) return {0, 0};
    for (std::int64_t written = 0; written < disk.size();) {
        // A short write is accepted and the loop continues with what remains, so the last transfer
        // may be smaller than a chunk.
        const std::int64_t n = io.write(fd, disk.chunk(), std::min(disk.size() - written, BenchmarkDisk::chunkSize));
        if (n <= 0) return {0, 0};
        written += n;
    }
    // The flush is part of the timed pass; without it, data still waiting in a cache would count
    // as written.
    if (io.flush(fd) == -1) return {0, 0};
    return {static_cast<std::uint64_t>(disk.size()), static_cast<double>(disk.size())};
}

bool isDiskKind(BenchmarkKind kind) { return category(kind) == BenchmarkCategory::disk; }

} // namespace

BenchmarkResult skippedResult(BenchmarkKind kind, const QString& reason) {
    BenchmarkResult r;
    r.kind = kind;
    r.skipReason = reason;
    return r;
}

// Gives each kind its calibration flag, probe work, lower and upper size, divisor and latency
// flag. The probe work must equal what that kind's probe really does, such as 4,194,304 for
// crypto, or the calibrated size is off by the same factor. Uncalibrated kinds run at the upper
// size, here 1.
KindPlan kindPlan(BenchmarkKind kind) {
    switch (kind) {
    case BenchmarkKind::cpuIntegerSingle:
    case BenchmarkKind::cpuIntegerMulti: return {true, 2'000'000, 200'000, 400'000'000, 1e6, false};
    case BenchmarkKind::cpuFloatSingle:
    case BenchmarkKind::cpuFloatMulti: return {true, 1, 1, 400, 1e9, false};
    case BenchmarkKind::crypto: return {true, 4'194'304, 1'048'576, 536'870'912, 1e6, false};
    case BenchmarkKind::compression: return {false, 0, 1, 1, 1e6, false};
    case BenchmarkKind::memoryBandwidth: return {true, 1, 1, 200, 1e9, false};
    case BenchmarkKind::memoryLatency: return {true, 1'000'000, 200'000, 80'000'000, 1, true};
    case BenchmarkKind::diskSequentialWrite:
    case BenchmarkKind::diskSequentialRead: return {false, 0, 1, 1, 1e6, false};
    case BenchmarkKind::diskRandomRead: return {false, 0, 1, 1, 1, false};
    case BenchmarkKind::gpuCompute: return {true, 2'000, 500, 400'000, 1e9, false};
    }
    return {};
}

std::int64_t calibratedSize(double probeSeconds, double probeWork, std::int64_t lower, std::int64_t upper) {
    // Written as a negated comparison so that NaN also takes this branch, as does a zero that
    // would otherwise divide. For each calibrated plan above, a probe at the threshold already
    // aims past the upper size, so the shortcut causes no jump.
    if (!(probeSeconds > probeThreshold)) return upper;
    // Scales the probe's work linearly to the target time. An integer probe of 2,000,000 taking
    // 0.01 s gives 0.35 / 0.01 × 2,000,000 = 70,000,000, which lies within its limits.
    const double aimed = targetSeconds / probeSeconds * probeWork;
    // Clamp in floating point first: a fast probe's aim can lie beyond the 64-bit range.
    const double clamped = std::min(std::max(std::trunc(aimed), static_cast<double>(lower)), static_cast<double>(upper));
    return static_cast<std::int64_t>(clamped);
}

// Takes 1/32 of memory, held between 64 MiB and 128 MiB, at 8 bytes per index. A machine with 4
// GiB or more gets 16,777,216 indices, one with 2 GiB or less 8,388,608.
std::int64_t chaseIndexCount(std::uint64_t physicalMemory) {
    const std::uint64_t bytes = std::clamp<std::uint64_t>(physicalMemory / 32, 67'108'864, 134'217'728);
    return static_cast<std::int64_t>(bytes / 8);
}

// The memory budget is shared by all workers, at 24 bytes per element. With 16 GiB and 8 threads,
// 1/16 is 1 GiB, capped to 402,653,184 bytes; each worker gets 50,331,648 bytes, or 2,097,152
// elements. The floor of 65,536 elements applies per worker, so very many threads can exceed the
// budget. A thread count below 1 is treated as 1, which avoids dividing by zero.
std::int64_t triadElementCount(std::uint64_t physicalMemory, std::int64_t threads) {
    const std::uint64_t total = std::clamp<std::uint64_t>(physicalMemory / 16, 67'108'864, 402'653'184);
    const std::uint64_t perWorker = total / static_cast<std::uint64_t>(std::max<std::int64_t>(threads, 1));
    return std::max<std::int64_t>(static_cast<std::int64_t>(perWorker / 24), 65'536);
}

// Returns either a workload or a null pointer with the reason. Only the GPU's own failure type is
// caught; any other exception from a constructor reaches the caller.
KindWorkloadOrSkip makeKindWorkload(BenchmarkKind kind, std::int64_t threads, std::uint64_t physicalMemory) {
    switch (kind) {
    case BenchmarkKind::cpuIntegerSingle: return {std::make_unique<IntegerSingle>(), {}};
    case BenchmarkKind::cpuIntegerMulti: return {std::make_unique<IntegerMulti>(threads), {}};
    case BenchmarkKind::cpuFloatSingle: return {std::make_unique<FloatSingle>(), {}};
    case BenchmarkKind::cpuFloatMulti: return {std::make_unique<FloatMulti>(threads), {}};
    case BenchmarkKind::crypto: return {std::make_unique<Crypto>(threads), {}};
    case BenchmarkKind::compression: return {std::make_unique<Compression>(), {}};
    case BenchmarkKind::memoryBandwidth:
        return {std::make_unique<Bandwidth>(threads, triadElementCount(physicalMemory, threads)), {}};
    case BenchmarkKind::memoryLatency: return {std::make_unique<Latency>(chaseIndexCount(physicalMemory)), {}};
    case BenchmarkKind::gpuCompute:
        try {
            return {std::make_unique<Gpu>(), {}};
        } catch (const BenchmarkGPU::Failure& failure) {
            return {nullptr, failure.errorDescription()};
        }
    case BenchmarkKind::diskSequentialWrite:
    case BenchmarkKind::diskSequentialRead:
    case BenchmarkKind::diskRandomRead: break;
    }
    return {nullptr, QStringLiteral("Disk tests run together.")};
}

BenchmarkResult runBenchmarkKind(BenchmarkKind kind, std::int64_t threads, const BenchmarkCancellation& cancellation,
                                 const SuiteEnvironment& environment) {
    if (isDiskKind(kind)) return skippedResult(kind, QStringLiteral("Disk tests run together."));
    // A workload factory in the environment takes over completely; physical memory is queried only
    // without one.
    auto built = environment.workloads
                     ? environment.workloads(kind, threads)
                     : makeKindWorkload(kind, threads, platform::port<platform::HostStats>().physicalMemory());
    if (!built.workload) return skippedResult(kind, built.skipReason);
    KindWorkload& work = *built.workload;
    const auto clock = clockOf(environment);
    const KindPlan plan = kindPlan(kind);
    std::int64_t size = plan.upper;
    if (plan.calibrated) {
        const std::uint64_t start = clock();
        work.probe();
        const double p = static_cast<double>(clock() - start) / 1e9;
        size = calibratedSize(p, plan.probeWork, plan.lower, plan.upper);
    }
    // The lambdas hold references to locals, which is enough because measure calls them before it
    // returns. The workload and its buffers are freed on return, so one kind's memory is not held
    // while the next one runs.
    return measure(
        kind, plan, [&] { return work.warmUp(size); }, [&] { return work.pass(size); }, cancellation, clock);
}

BenchmarkResult runDiskBenchmark(BenchmarkKind kind, BenchmarkDisk& disk, const BenchmarkCancellation& cancellation,
                                 const SuiteEnvironment& environment) {
    std::function<WorkloadOutcome()> pass;
    switch (kind) {
    case BenchmarkKind::diskSequentialWrite: pass = [&] { return writePass(disk); }; break;
    case BenchmarkKind::diskSequentialRead: pass = [&] { return disk.sequentialRead(); }; break;
    case BenchmarkKind::diskRandomRead: pass = [&] { return disk.randomRead(readsPerPass); }; break;
    default: return skippedResult(kind, QStringLiteral("Not a disk test."));
    }
    // The same pass serves as the untimed warm-up, so a disk test moves its data up to four times.
    return measure(kind, kindPlan(kind), pass, pass, cancellation, clockOf(environment));
}

void closeBenchmarkDisk(std::unique_ptr<BenchmarkDisk>& disk) {
    if (disk) disk->close();
}

QList<BenchmarkResult> runBenchmarkSuite(const QList<BenchmarkKind>& kinds, std::int64_t threads,
                                         const BenchmarkCancellation& cancellation, const BenchmarkProgress& progress,
                                         const SuiteEnvironment& environment) {
    QList<BenchmarkResult> results;
    const auto total = static_cast<std::int64_t>(kinds.size());
    std::unique_ptr<BenchmarkDisk> disk;
    // Remembers why the disk could not be opened, so later disk kinds are skipped with the same
    // reason instead of trying again.
    std::optional<QString> diskFailure;
    for (std::int64_t i = 0; i < total; ++i) {
        const BenchmarkKind kind = kinds[static_cast<qsizetype>(i)];
        if (cancellation.cancelled()) {
            // Reports i as the number finished and stops. The kinds not reached get no entry, so
            // the returned list can be shorter than the requested one.
            progress(QStringLiteral("Cancelled"), std::nullopt, i, total);
            break;
        }
        progress(title(kind), std::nullopt, i, total);
        BenchmarkResult result;
        if (!isDiskKind(kind)) {
            result = runBenchmarkKind(kind, threads, cancellation, environment);
        } else if (disk) {
            result = runDiskBenchmark(kind, *disk, cancellation, environment);
        } else if (diskFailure) {
            result = skippedResult(kind, *diskFailure);
        } else {
            try {
                // Opened only when the first disk kind comes up, so a run without disk tests never
                // creates it. If construction throws, disk stays null.
                disk = std::make_unique<BenchmarkDisk>(environment.diskSize);
                result = runDiskBenchmark(kind, *disk, cancellation, environment);
            } catch (const BenchmarkDisk::Failure& failure) {
                diskFailure = failure.description();
                result = skippedResult(kind, *diskFailure);
            }
        }
        results.append(result);
        // Each kind reports twice: before it starts with no result and count i, then with its
        // result and count i + 1. For three kinds the counts run 0, 1, 1, 2, 2, 3.
        progress(title(kind), result, i + 1, total);
    }
    // Reached after cancellation too, since that only breaks out of the loop. The pointer is null
    // when no disk test opened the disk, which closeBenchmarkDisk accepts.
    closeBenchmarkDisk(disk);
    return results;
}

} // namespace kestrova::benchmark
