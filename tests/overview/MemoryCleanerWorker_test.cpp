/*
 * Tests the worker that claims memory in 128 MiB regions, writes to the pages and gives the
 * regions back. Most tests call it directly on the test's own thread with a scripted platform, so
 * its report can be checked as soon as it returns. They cover the size of the target, the reasons
 * to stop and the release of what was claimed. The last test runs a whole cleaner against the real
 * kernel, with an allocator that counts what passes through it.
 */
#include "overview/MemoryCleaner.h"
#include "platform/HostStats.h"
#include "platform/Port.h"

#include "FakeCleanerPlatform.h"

#include <QFile>
#include <gtest/gtest.h>

using kestrova::overview::MemoryCleaner;
using kestrova::test::FakeCleanerPlatform;
using kestrova::test::GiB;
using kestrova::test::MiB;
using Stop = MemoryCleaner::WorkerStop;

namespace {

// 134,217,728 / 4096 = 32,768 pages.
constexpr std::size_t kPagesPerRegion = (128 * MiB) / 4096;

void expectReleasedInClaimOrder(FakeCleanerPlatform& p) {
    // Comparing the whole lists catches a region left out, released twice or released out of turn.
    EXPECT_EQ(p.fakeRegions.released, p.fakeRegions.allocated);
}

} // namespace

TEST(MemoryCleanerWorker, TargetIsThreeQuartersOfMemoryCappedByAvailableAndTheGroup) {
    EXPECT_EQ(MemoryCleaner::workerTarget(16 * GiB, 10 * GiB, std::nullopt), 10 * GiB);
    // Three quarters of 16 GiB is 12, which is below the 14 available; in the line above, the 10
    // available is the lower limit.
    EXPECT_EQ(MemoryCleaner::workerTarget(16 * GiB, 14 * GiB, std::nullopt), 12 * GiB);
    // In whole numbers 7 / 4 * 3 is 3, while 7 * 3 / 4 would be 5.
    EXPECT_EQ(MemoryCleaner::workerTarget(7, 100, std::nullopt), 3u); // the quarter is taken first
    EXPECT_EQ(MemoryCleaner::workerTarget(16 * GiB, 14 * GiB, 300 * MiB), 300 * MiB);
    EXPECT_EQ(MemoryCleaner::workerTarget(16 * GiB, 0, std::nullopt), 0u);
}

TEST(MemoryCleanerWorker, ClaimsRegionsUpToTheTarget) {
    struct Case {
        quint64 available;
        std::optional<quint64> headroom;
        int regions;
    } cases[] = {{10 * GiB, std::nullopt, 80}, {14 * GiB, std::nullopt, 96}, {14 * GiB, 300 * MiB, 3}};
    for (const auto& c : cases) {
        FakeCleanerPlatform p;
        p.available = c.available;
        p.headroom = c.headroom;
        const auto report = MemoryCleaner::boostWorker(p, {});
        EXPECT_EQ(report.regionsClaimed, c.regions) << c.available;
        EXPECT_EQ(report.stop, Stop::targetReached);
        // The last region is claimed at full size too, not cut down to what the target still
        // lacks.
        EXPECT_EQ(p.fakeRegions.lastBytes, 128 * MiB);
        // Every page has to be written, because Linux backs an anonymous mapping with real memory
        // only when a page is touched.
        EXPECT_EQ(p.fakeRegions.pagesTouched, c.regions * kPagesPerRegion);
        expectReleasedInClaimOrder(p);
    }
}

TEST(MemoryCleanerWorker, StopRules) {
    struct Case {
        const char* name;
        std::function<void(FakeCleanerPlatform&)> setup;
        Stop stop;
        int regions;
    } cases[] = {
        {"nothing available", [](auto& p) { p.available = 0; }, Stop::noTarget, 0},
        {"free at the floor", [](auto& p) { p.freeSequence = {GiB, 256 * MiB}; }, Stop::freeFloor, 1},
        {"statistics unreadable", [](auto& p) { p.freeBytes = std::nullopt; }, Stop::statsUnreadable, 0},
        {"critical pressure", [](auto& p) { p.pressure = 4; }, Stop::criticalPressure, 0},
        {"pressure unreadable", [](auto& p) { p.pressure = std::nullopt; }, Stop::targetReached, 8},
        {"kernel refuses", [](auto& p) { p.fakeRegions.refuseAfter = 3; }, Stop::refused, 3},
    };
    for (const auto& c : cases) {
        FakeCleanerPlatform p;
        // Set before the case's own setup, which may override it. 1 GiB makes eight regions when
        // nothing stops the run.
        p.available = GiB;
        c.setup(p);
        const auto report = MemoryCleaner::boostWorker(p, {});
        EXPECT_EQ(report.stop, c.stop) << c.name;
        EXPECT_EQ(report.regionsClaimed, c.regions) << c.name;
        EXPECT_EQ(p.fakeRegions.allocated.size(), std::size_t(c.regions)) << c.name;
        expectReleasedInClaimOrder(p);
    }
}

TEST(MemoryCleanerWorker, TimeLimitStopsInTheMiddleOfARegion) {
    FakeCleanerPlatform p;
    p.available = GiB;
    // Each run of 1024 pages takes a second, so 20 s pass while the first region is being written.
    p.fakeRegions.onTouch = [&p](std::size_t) { p.advanceWorkerClock(std::chrono::seconds(1)); };
    const auto report = MemoryCleaner::boostWorker(p, {});
    EXPECT_EQ(report.stop, Stop::timeLimit);
    EXPECT_EQ(report.regionsClaimed, 1);
    // The clock is checked between runs of 1024 pages, so 20 runs write 20,480 of the region's
    // 32,768 pages. The region still counts as claimed and is released.
    EXPECT_EQ(p.fakeRegions.pagesTouched, 20u * 1024); // the rest of the region stays untouched
    expectReleasedInClaimOrder(p);
}

namespace {

// The real allocator, counting what passes through it.
class CountingRegions final : public kestrova::platform::MemoryRegions {
public:
    // Records only successful claims, so the list can be compared directly with the releases. The
    // lists and the count have no lock: read them after the run has ended.
    void* allocate(std::size_t bytes) override {
        void* r = real->allocate(bytes);
        if (r) claimed.push_back(r);
        return r;
    }
    void release(void* region, std::size_t bytes) override {
        released.push_back(region);
        real->release(region, bytes);
    }
    void touchPages(void* region, std::size_t from, std::size_t to, std::size_t pageSize) override {
        // The range excludes its end, so the difference is the number of pages.
        touched += to - from;
        real->touchPages(region, from, to, pageSize);
    }
    std::size_t pageSize() const override { return real->pageSize(); }

    std::shared_ptr<kestrova::platform::MemoryRegions> real = kestrova::platform::MemoryRegions::makeDefault();
    std::vector<void*> claimed, released;
    std::size_t touched = 0;
};

quint64 residentBytes() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n')) {
        // The line holds a label, padding, a number and a unit. Skipping the six characters of the
        // label and trimming leaves the number first; it is in kB, hence the factor 1024.
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toULongLong() * 1024;
    }
    return 0;
}

} // namespace

TEST(MemoryCleanerLive, RealRunWithA256MiBTargetEndsDoneAndGivesTheMemoryBack) {
    auto regions = std::make_shared<CountingRegions>();
    // Declared before the cleaner, so the counting allocator is in place when the cleaner is built
    // and is removed after the cleaner is destroyed.
    kestrova::platform::ScopedPort<kestrova::platform::MemoryRegions> scoped(regions);
    MemoryCleaner cleaner; // the production platform: kernel figures, mmap, Qt timers
    MemoryCleaner::WorkerLimits limits;
    limits.target = 256 * MiB;
    // A busy machine's free figure can sit near the floor, which would stop the run after one region; the
    // floor has its own cases above, and this one is about the real kernel and timers.
    limits.freeFloorBytes = 0;
    cleaner.setWorkerLimits(limits);
    const quint64 before = residentBytes();

    cleaner.boost();
    // A machine under critical memory pressure (a parallel build beside the suite) is rightly refused;
    // the refusal has its own cases above.
    if (cleaner.phaseKind() == MemoryCleaner::PhaseKind::failed &&
        kestrova::platform::port<kestrova::platform::HostStats>().pressureLevel() == 4)
        GTEST_SKIP() << "this machine is under critical memory pressure";
    ASSERT_EQ(cleaner.phaseKind(), MemoryCleaner::PhaseKind::running);
    // Waits in real time and delivers the worker's queued result meanwhile.
    ASSERT_TRUE(kestrova::test::waitFor([&] { return !cleaner.isRunning(); }));
    EXPECT_EQ(cleaner.phaseKind(), MemoryCleaner::PhaseKind::done);
    // 256 MiB divided into regions of 128 MiB.
    EXPECT_EQ(regions->claimed.size(), 2u);
    EXPECT_EQ(regions->released, regions->claimed);
    // Uses the machine's own page size; with 4096 bytes it comes to 65,536 pages.
    EXPECT_EQ(regions->touched, 2 * (128 * MiB) / regions->pageSize());
    // The margin absorbs other growth in the process, yet is half a region, so keeping even one
    // written region resident would exceed it.
    EXPECT_LT(residentBytes(), before + 64 * MiB);
}
