#pragma once

#include "benchmark/BenchmarkCancellation.h"
#include "benchmark/BenchmarkDisk.h"
#include "benchmark/BenchmarkModel.h"
#include "benchmark/BenchmarkWorkloads.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace kestrova::benchmark {

// Called on the suite's thread: the stage label, the result just made (if any), kinds done, kinds in all.
using BenchmarkProgress =
    std::function<void(const QString& label, const std::optional<BenchmarkResult>& result, std::int64_t done, std::int64_t total)>;

// The work of one of the nine processor, memory and GPU kinds, built (buffers, per-worker objects, the
// worker pool) before its probe and dropped when the kind is done.
class KindWorkload {
public:
    virtual ~KindWorkload() = default;
    // Runs once on the calling thread to size the passes; kinds without calibration never call it.
    virtual WorkloadOutcome probe() { return {0, 0}; }
    virtual WorkloadOutcome warmUp(std::int64_t size) { return pass(size); }
    virtual WorkloadOutcome pass(std::int64_t size) = 0;
};

// A built workload, or why the kind cannot run (the GPU harness's failure).
struct KindWorkloadOrSkip {
    std::unique_ptr<KindWorkload> workload;
    QString skipReason;
};

// How a kind is sized and what its value is.
struct KindPlan {
    bool calibrated = true;
    double probeWork = 0;
    std::int64_t lower = 1, upper = 1;
    double divisor = 1;   // best rate / divisor is the value …
    bool latency = false; // … except for the latency: 10⁹ / best rate
};
KindPlan kindPlan(BenchmarkKind kind);

// The work of one pass from a probe that took `probeSeconds` for `probeWork`: aims at 0.35 s, within
// the bounds; a probe of 0.5 ms or less keeps the upper bound.
std::int64_t calibratedSize(double probeSeconds, double probeWork, std::int64_t lower, std::int64_t upper);
// The latency chase's index count and the bandwidth triad's elements per array, from installed memory.
std::int64_t chaseIndexCount(std::uint64_t physicalMemory);
std::int64_t triadElementCount(std::uint64_t physicalMemory, std::int64_t threads);

// What the runner measures with. Empty members take the real thing: the monotonic clock, the
// workloads of the plan table with the machine's memory, the suite's 256 MiB scratch file.
struct SuiteEnvironment {
    std::function<std::uint64_t()> clockNanoseconds;
    std::function<KindWorkloadOrSkip(BenchmarkKind kind, std::int64_t threads)> workloads;
    std::int64_t diskSize = 268'435'456;
};

// The real workloads of the nine kinds that are not disk kinds.
KindWorkloadOrSkip makeKindWorkload(BenchmarkKind kind, std::int64_t threads, std::uint64_t physicalMemory);

// Measures the kinds in the order given and returns one result per kind started. Stops before the next
// kind or timed pass once `cancellation` is set; the scratch file is closed when it returns.
QList<BenchmarkResult> runBenchmarkSuite(const QList<BenchmarkKind>& kinds, std::int64_t threads,
                                         const BenchmarkCancellation& cancellation, const BenchmarkProgress& progress,
                                         const SuiteEnvironment& environment = {});
BenchmarkResult runBenchmarkKind(BenchmarkKind kind, std::int64_t threads, const BenchmarkCancellation& cancellation,
                                 const SuiteEnvironment& environment = {});
BenchmarkResult runDiskBenchmark(BenchmarkKind kind, BenchmarkDisk& disk, const BenchmarkCancellation& cancellation,
                                 const SuiteEnvironment& environment = {});
void closeBenchmarkDisk(std::unique_ptr<BenchmarkDisk>& disk);

// A result without a value: the reason, zeros elsewhere.
BenchmarkResult skippedResult(BenchmarkKind kind, const QString& reason);

} // namespace kestrova::benchmark
