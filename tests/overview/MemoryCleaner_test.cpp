/*
 * Follows a memory cleaner through its phases: a boost starts a worker thread, its result comes
 * back as a queued call, and timers later return the display to idle. Tests script the fake
 * platform, call boost, wait for the phase in real time and then advance the fake timers. A
 * finished result stays for 30 seconds and a failure for 8, while a run is given up after 35. The
 * run ID tells which run is current. Tests that need a run still in progress hold its worker at
 * the first page write.
 */
#include "overview/MemoryCleaner.h"

#include "FakeCleanerPlatform.h"
#include "QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <gtest/gtest.h>

using kestrova::overview::MemoryCleaner;
using kestrova::test::FakeCleanerPlatform;
using kestrova::test::GiB;
using kestrova::test::MiB;
using kestrova::test::waitFor;
using Kind = MemoryCleaner::PhaseKind;

namespace {

bool threadNamed(const QByteArray& name) {
    const QDir tasks(QStringLiteral("/proc/self/task"));
    // Each thread of the process has a directory here, and its comm file holds the name followed
    // by a newline. A thread that ends during the loop fails to open and is skipped.
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid) + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name) return true;
    }
    return false;
}

class MemoryCleanerTest : public ::testing::Test {
protected:
    // Status texts contain formatted sizes, so the locale must not depend on the machine.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    bool waitForPhase(Kind kind) {
        // The display timers run on the fake clock, so a finished phase can't slip past between
        // two checks.
        return waitFor([&] { return cleaner.phaseKind() == kind; });
    }
    // Must stay above the cleaner: members are initialised in the order they are declared, and the
    // cleaner takes this pointer.
    std::shared_ptr<FakeCleanerPlatform> platform = std::make_shared<FakeCleanerPlatform>();
    MemoryCleaner cleaner{platform};
    std::vector<quint64> freed;
};

} // namespace

TEST_F(MemoryCleanerTest, RefusesAtCriticalPressureAndIdlesEightSecondsLater) {
    platform->pressure = 4;
    cleaner.boost();
    EXPECT_EQ(cleaner.phase(), MemoryCleaner::Phase::failed(MemoryCleaner::kCriticalText));
    EXPECT_EQ(cleaner.statusTextOrEmpty(),
              "Memory pressure is critical — the system is already reclaiming as fast as it can.");
    // The refusal comes before a run is counted, and no region is claimed.
    EXPECT_EQ(cleaner.runID(), 0);
    platform->advance(7.9);
    EXPECT_EQ(cleaner.phaseKind(), Kind::failed);
    // 7.9 + 0.1 seconds reaches the 8-second limit exactly.
    platform->advance(0.1);
    EXPECT_EQ(cleaner.phaseKind(), Kind::idle);
    EXPECT_TRUE(platform->fakeRegions.allocated.empty());
}

TEST_F(MemoryCleanerTest, LevelThreeOrAFailedReadDoesNotRefuse) {
    // Only a level known to be critical refuses. An empty reading is let through like level 3, and
    // both runs are counted at the end.
    for (std::optional<int> level : {std::optional<int>(3), std::optional<int>()}) {
        platform->pressure = level;
        cleaner.boost();
        EXPECT_EQ(cleaner.phaseKind(), Kind::running);
        ASSERT_TRUE(waitForPhase(Kind::done));
        platform->advance(30);
        ASSERT_EQ(cleaner.phaseKind(), Kind::idle);
    }
    EXPECT_EQ(cleaner.runID(), 2);
}

TEST_F(MemoryCleanerTest, GainsAreMeasuredAfterMinusBeforeAndNeverWrap) {
    cleaner.onFreed = [this](quint64 b) { freed.push_back(b); };
    struct Case {
        // A drop from 5 to 4 GiB must give 0: these are unsigned numbers, and a plain subtraction
        // would wrap to a huge gain.
        quint64 before, after, gain;
    } cases[] = {{5 * GiB, 5 * GiB, 0}, {5 * GiB, 4 * GiB, 0}, {1'000'000'000, 2'500'000'000, 1'500'000'000}};
    for (const auto& c : cases) {
        {
            std::lock_guard lock(platform->mutex);
            // Restarting the count makes this run's first reading the \"before\" value; every
            // later reading gets \"after\".
            platform->freeCalls = 0;
            platform->freeSequence = {c.before, c.after};
        }
        const auto previous = cleaner.lastResult();
        cleaner.boost();
        ASSERT_TRUE(waitForPhase(Kind::done));
        // The end time can be compared exactly because the fake wall clock doesn't move.
        EXPECT_EQ(cleaner.phase(), MemoryCleaner::Phase::done(c.gain, platform->wall));
        EXPECT_GT(platform->settles.load(), 0);
        if (c.gain == 0) {
            // A run without a gain leaves the last result as it was, even though its phase is
            // done.
            EXPECT_EQ(cleaner.lastResult(), previous);
            EXPECT_EQ(cleaner.statusTextOrEmpty(), "Nothing left to free — memory is already tidy");
        } else {
            ASSERT_TRUE(cleaner.lastResult().has_value());
            EXPECT_NE(cleaner.lastResult(), previous);
            EXPECT_EQ(cleaner.lastResult()->freedBytes, c.gain);
            EXPECT_EQ(cleaner.lastResult()->label, "Memory freed");
            EXPECT_EQ(cleaner.lastResult()->tier, "payoff");
            EXPECT_EQ(cleaner.lastResult()->detail, "Inactive pages returned to the system");
            EXPECT_EQ(cleaner.statusTextOrEmpty(), "Increased free memory: 1.5 GB");
        }
        platform->advance(29.9);
        EXPECT_EQ(cleaner.phaseKind(), Kind::done);
        platform->advance(0.1);
        EXPECT_EQ(cleaner.phaseKind(), Kind::idle);
    }
    // Three runs, one report: the callback stays silent for a gain of zero.
    EXPECT_EQ(freed, std::vector<quint64>{1'500'000'000});
}

TEST_F(MemoryCleanerTest, SecondBoostDuringARunChangesNothing) {
    // Gives the worker a target. Without one it would never write a page and so never wait at the
    // gate.
    platform->available = GiB;
    platform->holdWorker();
    cleaner.boost();
    const auto timers = platform->timers.size();
    cleaner.boost();
    EXPECT_EQ(cleaner.runID(), 1);
    EXPECT_EQ(cleaner.phaseKind(), Kind::running);
    // An ignored boost must not start another timer either.
    EXPECT_EQ(platform->timers.size(), timers);
    EXPECT_EQ(cleaner.statusTextOrEmpty(), "Freeing memory…");
    // Has to be checked before the gate opens, while the worker is sure to be alive.
    EXPECT_TRUE(waitFor([] { return threadNamed("Kestrova.memory"); })); // the kernel keeps 15 characters
    platform->open();
    ASSERT_TRUE(waitForPhase(Kind::done));
    // 1 GiB available: eight regions, released in the order they were claimed.
    EXPECT_EQ(platform->fakeRegions.allocated.size(), 8u);
    EXPECT_EQ(platform->fakeRegions.released, platform->fakeRegions.allocated);
}

TEST_F(MemoryCleanerTest, WatchdogAbandonsAndTheNextRunWaitsForTheOldWorker) {
    cleaner.onFreed = [this](quint64 b) { freed.push_back(b); };
    platform->available = GiB;
    // Free memory grows with every region given back, so both runs would report a gain.
    platform->freeFunction = [this]() -> std::optional<quint64> {
        // This lock is taken while the platform's own mutex is held, so no code may take the two
        // in the opposite order.
        std::lock_guard lock(platform->fakeRegions.mutex);
        return GiB + platform->fakeRegions.released.size() * 100 * MiB;
    };
    platform->holdWorker();
    cleaner.boost();
    platform->advance(34.9);
    EXPECT_EQ(cleaner.phaseKind(), Kind::running);
    platform->advance(0.1);
    EXPECT_EQ(cleaner.phase(), MemoryCleaner::Phase::failed(MemoryCleaner::kTooLongText));
    // Giving up moves the ID from 1 to 2, and the next boost makes it 3, so the abandoned run's ID
    // is no longer current.
    EXPECT_EQ(cleaner.runID(), 2);
    platform->advance(8);
    // The display returns to idle although the old worker is still blocked at the gate.
    EXPECT_EQ(cleaner.phaseKind(), Kind::idle);

    // A new run while the abandoned worker still holds its first region: it claims nothing until then.
    cleaner.boost();
    EXPECT_EQ(cleaner.runID(), 3);
    // A real pause, giving the new worker time to claim a region if it wrongly didn't wait. The
    // one region counted below belongs to the old worker.
    QThread::msleep(50);
    {
        std::lock_guard lock(platform->fakeRegions.mutex);
        EXPECT_EQ(platform->fakeRegions.allocated.size(), 1u);
    }
    platform->open();
    ASSERT_TRUE(waitForPhase(Kind::done));
    // The abandoned run's late finish was dropped; only the new run reported, and its gain leaves out
    // what the old worker gave back before it started.
    EXPECT_EQ(cleaner.runID(), 3);
    // Eight regions of 100 MiB each. Had the new run taken its first reading while the old worker
    // still held memory, that worker's releases would be added to the gain.
    EXPECT_EQ(freed, std::vector<quint64>{8 * 100 * MiB});
    EXPECT_EQ(platform->fakeRegions.released.size(), platform->fakeRegions.allocated.size());
}

TEST_F(MemoryCleanerTest, AnEarlierIdleReturnEndsALaterDisplayButNeverARun) {
    cleaner.boost();
    ASSERT_TRUE(waitForPhase(Kind::done)); // run 1 done at t=0, its idle return due at t=30
    platform->advance(10);
    // A boost is accepted while the previous result is still on display. It doesn't cancel that
    // run's idle timer.
    cleaner.boost();
    ASSERT_TRUE(waitForPhase(Kind::done)); // run 2 done at t=10
    platform->advance(20);
    EXPECT_EQ(cleaner.phaseKind(), Kind::idle); // run 1's return ended run 2's display early

    platform->advance(25); // run 2's return is due at t=40 and has fired; run 3 starts at t=55
    platform->available = GiB;
    platform->holdWorker();
    cleaner.boost();
    // Ignored, because the run started by the line above is still held at the gate; the ID
    // therefore stays at 3.
    cleaner.boost();
    EXPECT_EQ(cleaner.runID(), 3);
    platform->advance(1);
    EXPECT_EQ(cleaner.phaseKind(), Kind::running);
    platform->open();
    ASSERT_TRUE(waitForPhase(Kind::done));
}

TEST_F(MemoryCleanerTest, FinishAfterTheCleanerIsGoneIsDropped) {
    // The test keeps its own share of the platform, so it outlives the cleaner and the gate can
    // still be opened.
    auto platform2 = std::make_shared<FakeCleanerPlatform>();
    platform2->available = GiB;
    platform2->holdWorker();
    {
        MemoryCleaner shortLived(platform2);
        // The scope ends with the worker blocked. The cleaner's destructor must not wait for it,
        // or the gate below would never open and the test would hang.
        shortLived.boost();
    }
    platform2->open();
    ASSERT_TRUE(waitFor([&] {
        // The worker may still be adding to this list, so each look at it needs the lock.
        std::lock_guard lock(platform2->fakeRegions.mutex);
        // Losing the cleaner doesn't cut the worker short: it claims all eight regions of the 1
        // GiB and gives them back.
        return platform2->fakeRegions.released.size() == 8;
    }));
    kestrova::test::deliverPosted(); // the run's finish must find no cleaner and post nothing
}
