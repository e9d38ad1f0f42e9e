/*
 * Checks how the suite sizes, times, accepts, reports and cancels its passes, then its disk
 * handling and worker threads. Most tests hand the runner a SuiteEnvironment made by Script: its
 * clock moves only when a scripted workload advances it, so expected figures are exact and no time
 * is spent waiting. Disk tests put a fake DirectFileIO in place through ScopedPort, apart from one
 * that uses the real drive. Thread tests compare a process-wide counter with its value at the
 * start.
 */
#include "benchmark/BenchmarkSuite.h"
#include "benchmark/WorkerPool.h"
#include "core/BenchmarkThreads.h"
#include "platform/DirectFileIO.h"
#include "platform/Port.h"
#include "platform/fake/FakeDirectFileIO.h"

#include <gtest/gtest.h>

#include "QtPrinters.h"

#include <QFileInfo>
#include <atomic>
#include <deque>
#include <mutex>
#include <set>
#include <thread>

using namespace kestrova::benchmark;
using kestrova::platform::DirectFileIO;
using kestrova::platform::ScopedPort;
using kestrova::platform::fake::FakeDirectFileIO;

namespace {

// Compared in full, since this sentence is what the user gets in place of a figure.
const QString tooQuick = QStringLiteral(
    "Every timed pass finished too quickly to be a real measurement, so no figure is reported rather than a wrong one.");

// A clock that moves only when a scripted workload says its work took time.
struct FakeClock {
    std::uint64_t now = 1'000'000'000;
    // Adding a half rounds to the nearest nanosecond. Plain truncation could lose one when the
    // product falls just under a whole number, enough to matter beside a 2 ms limit.
    void advance(double seconds) { now += static_cast<std::uint64_t>(seconds * 1e9 + 0.5); }
};

// Takes `probeSeconds` for its probe and the scripted seconds for each pass (warm-up first), doing
// `work` each time; records the sizes it was asked for and can set the flag during a chosen pass.
struct ScriptedWorkload : KindWorkload {
    // Holds the clock by reference, so the Script that owns the clock must outlive the workload.
    FakeClock& clock;
    double probeSeconds = 0.1;
    // Used up from the front; once empty, passes take the default 0.35 s.
    std::deque<double> passSeconds; // warm-up, pass 1, pass 2, pass 3
    double work = 1000;
    // The runner owns the workload and the test can't reach it afterwards, so records go out
    // through pointers to the test's own variables. Null means not recorded.
    std::vector<std::int64_t>* sizes = nullptr;
    int* probes = nullptr;
    BenchmarkCancellation* cancelDuringPass = nullptr;
    // Counts calls of pass() from 0, the warm-up; -1 matches none.
    int cancelAt = -1;
    int calls = 0;

    explicit ScriptedWorkload(FakeClock& c) : clock(c) {}
    // Sizing goes by how long the probe took on the clock. The zeros returned here don't enter
    // into it, as the 70,000,000 expected further down shows.
    WorkloadOutcome probe() override {
        if (probes) ++*probes;
        clock.advance(probeSeconds);
        return {0, 0};
    }
    WorkloadOutcome pass(std::int64_t size) override {
        if (sizes) sizes->push_back(size);
        // Sets the flag while the pass is under way, as a user's click would; the pass itself
        // still finishes and returns its work.
        if (cancelDuringPass && calls == cancelAt) cancelDuringPass->cancel();
        ++calls;
        // The length calibration aims for, so an unscripted pass is well clear of the 2 ms limit.
        double s = 0.35;
        if (!passSeconds.empty()) {
            s = passSeconds.front();
            passSeconds.pop_front();
        }
        clock.advance(s);
        // Work stays as scripted whatever size was asked for, so a rate depends on the seconds
        // alone. The fixed 7 lets a test count passes from the checksum: 21 means three.
        return {7, work};
    }
};

// environment() captures `this`, so a Script must stay in place and outlive each environment it
// makes. `shape` is applied whenever a workload is built, which lets a test change it between two
// runs.
struct Script {
    FakeClock clock;
    std::function<void(ScriptedWorkload&)> shape = [](ScriptedWorkload&) {};
    std::vector<BenchmarkKind> built;

    SuiteEnvironment environment() {
        SuiteEnvironment e;
        e.clockNanoseconds = [this] { return clock.now; };
        e.workloads = [this](BenchmarkKind kind, std::int64_t) {
            built.push_back(kind);
            auto w = std::make_unique<ScriptedWorkload>(clock);
            shape(*w);
            return KindWorkloadOrSkip{std::move(w), {}};
        };
        return e;
    }
};

struct ProgressCall {
    QString label;
    bool hasResult;
    std::int64_t done, total;
    bool operator==(const ProgressCall&) const = default;
};

} // namespace

TEST(SuiteCalibration, SizesAPassToAboutAThirdOfASecond) {
    struct Case {
        double probe, work;
        std::int64_t lower, upper, expected;
    };
    // The size is 0.35 / probe × work, cut to the bounds: 0.35 / 0.010 × 2,000,000 = 70,000,000.
    // Fractions are dropped, which turns a quotient just under 175 into 174. The last case has to
    // be bounded while still a double, because converting a number beyond the 64-bit range is
    // undefined in C++.
    const Case cases[] = {
        {0.0004, 2e6, 200'000, 400'000'000, 400'000'000}, // too quick to trust: the upper bound
        {0.0005, 2e6, 200'000, 400'000'000, 400'000'000}, // exactly the threshold still keeps it
        {0.001, 2e6, 200'000, 400'000'000, 400'000'000},  // just under 700,000,000, cut
        {0.010, 2e6, 200'000, 400'000'000, 70'000'000},
        {5.0, 2e6, 200'000, 400'000'000, 200'000}, // 140,000 raised
        {0.002, 1, 1, 400, 174},                   // 0.35 / 0.002 is just under 175
        {0.5, 1, 1, 400, 1},
        {1e-3, 1e300, 1, 400, 400}, // an aim past the 64-bit range
    };
    for (const Case& c : cases)
        EXPECT_EQ(calibratedSize(c.probe, c.work, c.lower, c.upper), c.expected) << c.probe << " s for " << c.work;
}

TEST(SuiteCalibration, MemorySizesFollowInstalledMemory) {
    const std::uint64_t GiB = 1ull << 30;
    // At 2 GiB and 4 GiB this is one index for every 256 bytes of memory; from 4 GiB up it stays
    // at 16,777,216.
    for (auto [memory, indices] : {std::pair{16 * GiB, 16'777'216ll}, {8 * GiB, 16'777'216ll}, {4 * GiB, 16'777'216ll},
                                   {2 * GiB, 8'388'608ll}})
        EXPECT_EQ(chaseIndexCount(memory), indices) << memory;
    // On a large machine the elements are shared out: 8 × 2,097,152 is the 16,777,216 that one
    // thread gets below.
    EXPECT_EQ(triadElementCount(16 * GiB, 8), 2'097'152);
    EXPECT_EQ(triadElementCount(16 * GiB, 1), 16'777'216);
    // On a smaller one a sixteenth of memory is the budget, 256 MiB here, split over 8 threads at
    // 24 bytes an element: 1,398,101.
    EXPECT_EQ(triadElementCount(4 * GiB, 8), 268'435'456 / 8 / 24);
    EXPECT_EQ(triadElementCount(1 * GiB, 8), 67'108'864 / 8 / 24);
    // The same division gives 682 for each of 4096 threads, so the floor decides.
    EXPECT_EQ(triadElementCount(1 * GiB, 4096), 65'536); // never fewer than 65,536 elements
}

TEST(SuiteKind, TheProbeSizesTheWarmUpAndTimedPasses) {
    Script script;
    std::vector<std::int64_t> sizes;
    int probes = 0;
    script.shape = [&](ScriptedWorkload& w) {
        w.sizes = &sizes;
        w.probes = &probes;
        w.probeSeconds = 0.010;
    };
    BenchmarkCancellation flag;
    const auto r = runBenchmarkKind(BenchmarkKind::cpuIntegerSingle, 4, flag, script.environment());
    EXPECT_EQ(probes, 1);
    // One warm-up and three timed passes, each at the size a 10 ms probe leads to.
    EXPECT_EQ(sizes, std::vector<std::int64_t>(4, 70'000'000));
    EXPECT_EQ(r.repetitions, 3);
    // Rates for this kind are in millions a second, hence the last division.
    EXPECT_DOUBLE_EQ(*r.value, 1000 / 0.35 / 1e6);

    sizes.clear();
    runBenchmarkKind(BenchmarkKind::compression, 4, flag, script.environment());
    // The counter isn't reset, so staying at 1 means the second run made no probe.
    EXPECT_EQ(probes, 1); // no calibration for the fixed round trip
    EXPECT_EQ(sizes.size(), 4u);
}

TEST(SuiteKind, PassesUnderTwoMillisecondsAreRejectedButCounted) {
    Script script;
    // The warm-up takes 0.1 s; of the timed passes, 1.9 ms is rejected while 2.5 ms and 3 ms are
    // accepted.
    script.shape = [](ScriptedWorkload& w) { w.passSeconds = {0.1, 0.0019, 0.0025, 0.003}; };
    BenchmarkCancellation flag;
    const auto r = runBenchmarkKind(BenchmarkKind::cpuIntegerSingle, 1, flag, script.environment());
    ASSERT_TRUE(r.value);
    // The fastest accepted pass gives the figure. The rejected one was faster still and would have
    // raised it.
    EXPECT_DOUBLE_EQ(*r.value, 1000 / 0.0025 / 1e6);
    EXPECT_EQ(r.repetitions, 2);
    // The slower accepted rate is 2.5 / 3 of the best, a spread of about 0.167.
    EXPECT_NEAR(r.spread, 1 - 2.5 / 3, 1e-9);
    // 1.9 + 2.5 + 3.0 ms: the rejected pass counts in the time, the warm-up doesn't.
    EXPECT_NEAR(r.seconds, 0.0074, 1e-12);
    EXPECT_EQ(r.checksum, 21u); // the rejected pass counts in the checksum too

    script.shape = [](ScriptedWorkload& w) { w.passSeconds = {0.1, 0.001, 0.0015, 0.0019}; };
    const auto quick = runBenchmarkKind(BenchmarkKind::cpuIntegerSingle, 1, flag, script.environment());
    EXPECT_FALSE(quick.value);
    EXPECT_EQ(quick.skipReason, tooQuick);
    // The passes took 4.4 ms together, but a skipped result carries no trace of them.
    EXPECT_EQ(quick.seconds, 0);
    EXPECT_EQ(quick.checksum, 0u);
}

TEST(SuiteKind, LatencyIsNanosecondsPerStepAndWorklessPassesCountForNothing) {
    Script script;
    script.shape = [](ScriptedWorkload& w) {
        w.work = 10'000'000; // steps in 1 s: 10,000,000 steps per second
        w.passSeconds = {1, 1, 1, 1};
    };
    BenchmarkCancellation flag;
    // 1e9 nanoseconds over 10,000,000 steps: a rate is turned into a time for this kind.
    EXPECT_DOUBLE_EQ(*runBenchmarkKind(BenchmarkKind::memoryLatency, 1, flag, script.environment()).value, 100);

    // No work is neither accepted nor rejected (a failed dispatch), so nothing is left to report.
    script.shape = [](ScriptedWorkload& w) { w.work = 0; };
    const auto none = runBenchmarkKind(BenchmarkKind::gpuCompute, 1, flag, script.environment());
    // The flag isn't set here; this reason also serves whenever no pass was either accepted or
    // rejected.
    EXPECT_EQ(none.skipReason, QStringLiteral("Cancelled before the first timed pass finished."));
    EXPECT_EQ(none.repetitions, 0);
}

TEST(SuiteKind, WrongHarnessAndUnbuildableWorkloadsAreSkipped) {
    BenchmarkCancellation flag;
    // The disk kinds share one file, so this entry point turns them away before any workload is
    // made.
    EXPECT_EQ(runBenchmarkKind(BenchmarkKind::diskRandomRead, 1, flag).skipReason, QStringLiteral("Disk tests run together."));
    auto io = std::make_shared<FakeDirectFileIO>();
    // Must be in place before the BenchmarkDisk below, so that the disk works on the fake.
    ScopedPort<DirectFileIO> port(io);
    BenchmarkDisk disk(1 << 20);
    EXPECT_EQ(runDiskBenchmark(BenchmarkKind::crypto, disk, flag).skipReason, QStringLiteral("Not a disk test."));

    SuiteEnvironment e;
    // A null workload with a reason is how a factory says that the kind can't run.
    e.workloads = [](BenchmarkKind, std::int64_t) {
        return KindWorkloadOrSkip{nullptr, QStringLiteral("No OpenCL device on this computer.")};
    };
    const auto r = runBenchmarkKind(BenchmarkKind::gpuCompute, 1, flag, e);
    // Compares the whole result, so the reason must come through unchanged and the other fields
    // must be those of a plain skip.
    EXPECT_EQ(r, skippedResult(BenchmarkKind::gpuCompute, QStringLiteral("No OpenCL device on this computer.")));
}

TEST(Suite, ReportsEachKindBeforeAndAfterIt) {
    Script script;
    BenchmarkCancellation flag;
    std::vector<ProgressCall> calls;
    const auto results = runBenchmarkSuite(
        {BenchmarkKind::cpuIntegerSingle, BenchmarkKind::memoryLatency}, 2, flag,
        [&](const QString& label, const std::optional<BenchmarkResult>& r, std::int64_t done, std::int64_t total) {
            calls.push_back({label, r.has_value(), done, total});
        },
        script.environment());
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results[1].kind, BenchmarkKind::memoryLatency);
    // Two calls a kind: before it, without a result, and after it, with one. `done` moves only on
    // the second, so a progress bar doesn't run ahead of the work.
    EXPECT_EQ(calls, (std::vector<ProgressCall>{{"Integer · 1 thread", false, 0, 2},
                                               {"Integer · 1 thread", true, 1, 2},
                                               {"Latency", false, 1, 2},
                                               {"Latency", true, 2, 2}}));

    calls.clear();
    // With nothing to run there isn't even a first call, so a caller can't rely on the callback to
    // learn that the suite ended.
    EXPECT_TRUE(runBenchmarkSuite({}, 2, flag, [&](auto&&...) { calls.push_back({}); }, script.environment()).isEmpty());
    EXPECT_TRUE(calls.empty());
}

TEST(Suite, StopsAtTheNextCheckPoint) {
    // Already set: one "Cancelled" report, nothing built.
    Script script;
    BenchmarkCancellation stopped;
    stopped.cancel();
    std::vector<ProgressCall> calls;
    const auto record = [&](const QString& label, const std::optional<BenchmarkResult>& r, std::int64_t done,
                            std::int64_t total) { calls.push_back({label, r.has_value(), done, total}); };
    EXPECT_TRUE(runBenchmarkSuite({BenchmarkKind::crypto, BenchmarkKind::compression}, 2, stopped, record,
                                  script.environment())
                    .isEmpty());
    // The total is still the two kinds asked for, so the display can show how far the run got.
    EXPECT_EQ(calls, (std::vector<ProgressCall>{{"Cancelled", false, 0, 2}}));
    EXPECT_TRUE(script.built.empty());

    // Stop pressed during the second timed pass (call 2: the warm-up is call 0): it completes, no third.
    calls.clear();
    BenchmarkCancellation flag;
    script.shape = [&](ScriptedWorkload& w) {
        w.cancelDuringPass = &flag;
        w.cancelAt = 2;
    };
    const auto results = runBenchmarkSuite({BenchmarkKind::crypto, BenchmarkKind::compression}, 2, flag, record,
                                           script.environment());
    ASSERT_EQ(results.size(), 1);
    // The pass under way when the flag was set counts in full.
    EXPECT_EQ(results[0].repetitions, 2);
    EXPECT_TRUE(results[0].value);
    // The interrupted kind had a figure, so it counts as done; the closing report comes after it.
    EXPECT_EQ(calls.back(), (ProgressCall{"Cancelled", false, 1, 2}));
    EXPECT_EQ(script.built, (std::vector<BenchmarkKind>{BenchmarkKind::crypto}));

    // Stopped during the warm-up: no timed pass at all.
    BenchmarkCancellation early;
    script.shape = [&](ScriptedWorkload& w) {
        w.cancelDuringPass = &early;
        w.cancelAt = 0;
    };
    const auto none = runBenchmarkKind(BenchmarkKind::crypto, 2, early, script.environment());
    EXPECT_EQ(none.skipReason, QStringLiteral("Cancelled before the first timed pass finished."));
}

TEST(SuiteDisk, TooLittleRoomSkipsEveryDiskKindAfterOneAttempt) {
    auto io = std::make_shared<FakeDirectFileIO>();
    // 1 MiB free, against a need of 805.3 MB, which is three times the 268,435,456-byte file.
    io->available = 1 << 20;
    ScopedPort<DirectFileIO> port(io);
    BenchmarkCancellation flag;
    const auto results = runBenchmarkSuite(
        {BenchmarkKind::diskSequentialWrite, BenchmarkKind::diskSequentialRead, BenchmarkKind::diskRandomRead}, 1, flag,
        [](auto&&...) {});
    ASSERT_EQ(results.size(), 3);
    // One attempt serves all three kinds; the later ones reuse the first answer.
    EXPECT_EQ(io->folderRequests, 1);
    // Space is checked before a file is opened, so there is nothing to remove.
    EXPECT_EQ(io->opens, 0);
    for (const auto& r : results) {
        EXPECT_FALSE(r.value);
        EXPECT_EQ(r.skipReason, results[0].skipReason);
    }
    EXPECT_TRUE(results[0].skipReason->startsWith(QStringLiteral("Needs 805.3 MB of free space; only ")));
}

TEST(SuiteDisk, ARandomReadAloneStillFillsTheWholeFileAndItGoesAfterwards) {
    auto io = std::make_shared<FakeDirectFileIO>();
    ScopedPort<DirectFileIO> port(io);
    BenchmarkCancellation flag;
    const auto results = runBenchmarkSuite({BenchmarkKind::diskRandomRead}, 1, flag, [](auto&&...) {});
    // No write test was asked for, yet the full 256 MiB is laid down first, since random reads
    // need data across the whole file.
    EXPECT_EQ(io->totalWritten, 268'435'456);
    EXPECT_EQ(io->opens, 1);
    EXPECT_EQ(io->closes, 1);
    // Removal must happen although the caller only asked for a read.
    EXPECT_EQ(io->removed.size(), 1);
    ASSERT_EQ(results.size(), 1);
    // 20,000 × 7 = 140,000 a pass; the remainder check holds for however many passes were made.
    EXPECT_EQ(results[0].checksum % 140'000, 0u); // each pass: 20,000 reads of blocks beginning with 7
}

// The real calls on the test's cache folder with a 64 MiB file (big enough that a fast drive's read
// still lasts over 2 ms): every kind measures and the file goes.
TEST(SuiteDisk, MeasuresOnTheRealDisk) {
    BenchmarkCancellation flag;
    SuiteEnvironment e;
    // A quarter of the usual size, to keep the test short.
    e.diskSize = 64 << 20;
    const auto results = runBenchmarkSuite(
        {BenchmarkKind::diskSequentialWrite, BenchmarkKind::diskSequentialRead, BenchmarkKind::diskRandomRead}, 1, flag,
        [](auto&&...) {}, e);
    ASSERT_EQ(results.size(), 3);
    // A machine that can't run disk tests is excused, but a reason that mentions "populate" isn't:
    // the test goes on and fails below on the missing value.
    if (results[0].skipReason && !results[0].skipReason->contains(QStringLiteral("populate")))
        GTEST_SKIP() << results[0].skipReason->toStdString();
    for (const auto& r : results) EXPECT_TRUE(r.value) << r.skipReason.value_or(QString()).toStdString();
    // Three passes that each count one for every byte written, 201,326,592 in all.
    EXPECT_EQ(results[0].checksum, 3u * (64 << 20));
    // Three passes of sixteen 7s, 336; over 64 MiB that is one for every 4 MiB.
    EXPECT_EQ(results[1].checksum, 3u * 16 * 7);
    EXPECT_FALSE(QFileInfo::exists(BenchmarkDisk::scratchPath()));
}

TEST(SuitePool, RunsEveryWorkerOnceABatchAndCountsItsThreads) {
    // The count is shared by the whole process, so the checks are made against this starting
    // value.
    const auto before = kestrova::core::benchmarkThreadsAlive().load();
    {
        WorkerPool pool(4);
        // A pool of 4 starts only 3 threads: the one calling run() does the fourth share.
        EXPECT_EQ(kestrova::core::benchmarkThreadsAlive().load(), before + 3);
        for (int batch = 0; batch < 3; ++batch) {
            std::mutex m;
            std::multiset<std::int64_t> seen;
            std::set<std::thread::id> threads;
            pool.run([&](std::int64_t i) {
                // The workers call this at the same time and the sets aren't made for that.
                std::lock_guard hold(m);
                seen.insert(i);
                threads.insert(std::this_thread::get_id());
            });
            // A multiset shows an index that ran twice, which a set would hide. Reading without
            // the lock relies on run() returning only when every worker is done.
            EXPECT_EQ(seen, (std::multiset<std::int64_t>{0, 1, 2, 3}));
            EXPECT_EQ(threads.size(), 4u);
        }
    }
    // The pool's destructor has to wait for its threads, or this could still see some.
    EXPECT_EQ(kestrova::core::benchmarkThreadsAlive().load(), before);

    // One thread: the single-thread forms, no pool worker at all.
    auto built = makeKindWorkload(BenchmarkKind::cpuIntegerMulti, 1, 1ull << 30);
    EXPECT_EQ(kestrova::core::benchmarkThreadsAlive().load(), before);
    // The size is for each thread: 1000 here, and 3 × 1000 in the last check.
    EXPECT_EQ(built.workload->pass(1000).second, 1000);
    auto multi = makeKindWorkload(BenchmarkKind::cpuIntegerMulti, 3, 1ull << 30);
    // The single-thread workload is still alive and adds nothing, so both extra threads belong to
    // the pool of 3.
    EXPECT_EQ(kestrova::core::benchmarkThreadsAlive().load(), before + 2);
    EXPECT_EQ(multi.workload->pass(1000).second, 3000);
}
