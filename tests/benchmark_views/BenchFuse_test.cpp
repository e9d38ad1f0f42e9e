/*
 * Drives the fuse countdown shown before a benchmark and checks when its phases change and how it
 * ends. FuseCountdown takes its timers from outside, so most tests hand it a manual clock and move
 * time forward themselves. A run emits a burning phase for each second, then igniting, then
 * finished(true) after a short hold; cancel emits finished(false) instead. The last two tests use
 * Qt timers and so have to process events.
 */
#include "benchmark_views/BenchFuse.h"

#include "ManualFuseTimers.h"
#include "platform/Port.h"
#include "platform/fake/FakeHostInfo.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <chrono>

using namespace kestrova::benchmark_views;
using namespace std::chrono_literals;
using P = BenchFusePhase;

namespace {

struct Fuse {
    // Not owned: the countdown holds the timers after the move, so this is valid as long as the
    // countdown lives.
    ManualFuseTimers* clock;
    FuseCountdown countdown;
    QList<std::pair<std::chrono::milliseconds, P>> phases;
    std::optional<std::pair<std::chrono::milliseconds, bool>> result;

    Fuse() : Fuse(std::make_unique<ManualFuseTimers>()) {}
    // Members are initialised in the order they are declared, so clock takes its pointer before c
    // is moved from. Declaring countdown first would leave clock null.
    explicit Fuse(std::unique_ptr<ManualFuseTimers> c) : clock(c.get()), countdown(std::move(c)) {
        // The slots capture this, so a Fuse has to stay where it was built.
        QObject::connect(&countdown, &FuseCountdown::phaseChanged, [this](P p) { phases.append({clock->now, p}); });
        QObject::connect(&countdown, &FuseCountdown::finished, [this](bool ok) { result = {{clock->now, ok}}; });
    }
};

} // namespace

TEST(BenchFuse, BurnsEachSecondThenIgnites) {
    Fuse fuse;
    fuse.countdown.runFuseCountdown(5, false);
    fuse.clock->advance(10s);
    ASSERT_EQ(fuse.phases.size(), 6);
    for (int i = 0; i < 5; ++i) {
        // The first burning phase comes at 0 ms with 5 left and the last at 4000 ms with 1 left.
        // Ignition follows at 5000 ms and holds for 280 ms.
        EXPECT_EQ(fuse.phases[i].first, std::chrono::milliseconds(i * 1000));
        EXPECT_EQ(fuse.phases[i].second, P::burning(5 - i, 5));
    }
    EXPECT_EQ(fuse.phases[5], std::make_pair(5000ms, P::igniting()));
    EXPECT_EQ(fuse.result, std::make_pair(5280ms, true));
    EXPECT_FALSE(fuse.countdown.active());
}

TEST(BenchFuse, IgniteHolds) {
    struct Case {
        int seconds;
        bool reduce;
        std::chrono::milliseconds done;
    };
    // The hold is 280 ms after a burn, 160 ms with no burn and 80 ms with reduced motion: 3 s
    // reduced ends at 3000 + 80.
    for (const auto& c : {Case{0, false, 160ms}, Case{-3, false, 160ms}, Case{0, true, 80ms}, Case{1, false, 1280ms},
                          Case{3, true, 3080ms}}) {
        SCOPED_TRACE(c.seconds);
        Fuse fuse;
        fuse.countdown.runFuseCountdown(c.seconds, c.reduce);
        // Without seconds to burn, ignition has to come within the call itself, before the clock
        // moves.
        if (c.seconds < 1) {
            EXPECT_EQ(fuse.phases.value(0).second, P::igniting());
        }
        fuse.clock->advance(20s);
        EXPECT_EQ(fuse.result, std::make_pair(c.done, true));
    }
}

TEST(BenchFuse, ACancelEndsAtOnceWithoutAnotherPhase) {
    Fuse fuse;
    fuse.countdown.runFuseCountdown(10, false);
    fuse.clock->advance(400ms);
    fuse.countdown.cancel();
    EXPECT_EQ(fuse.result, std::make_pair(400ms, false));
    // Moving far past the original end shows that no step left over from the cancelled run still
    // emits a phase.
    fuse.clock->advance(20s);
    ASSERT_EQ(fuse.phases.size(), 1);
    EXPECT_EQ(fuse.phases[0].second, P::burning(10, 10));

    Fuse holding;
    holding.countdown.runFuseCountdown(1, false);
    // 1100 ms falls inside the hold, which runs from 1000 to 1280 ms, so a cancel still counts
    // after ignition.
    holding.clock->advance(1100ms);
    holding.countdown.cancel();
    EXPECT_EQ(holding.phases.last().second, P::igniting());
    EXPECT_EQ(holding.result, std::make_pair(1100ms, false));
}

TEST(BenchFuse, PhasesAndLengths) {
    EXPECT_EQ(P::burning(3, 5), P::burning(3, 5));
    EXPECT_NE(P::burning(3, 5), P::burning(3, 10));
    EXPECT_NE(P::burning(3, 5), P::burning(2, 5));
    EXPECT_NE(P::idle(), P::igniting());
    EXPECT_FALSE(benchFuseLengthFromRaw(4));
    EXPECT_EQ(benchFuseLengthFromRaw(10), BenchFuseLength::ten);
    EXPECT_EQ(label(BenchFuseLength::three), "3s");
}

TEST(BenchFuse, TheRealTimerCountsDown) {
    FuseCountdown countdown;
    bool done = false, ok = false;
    // done is kept apart from ok so that a finish with false also ends the loop, which otherwise
    // gives up after 5 seconds.
    QObject::connect(&countdown, &FuseCountdown::finished, [&](bool completed) { done = true; ok = completed; });
    countdown.runFuseCountdown(0, true);
    QElapsedTimer t;
    t.start();
    while (!done && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_TRUE(ok);
}

// A sleep of the computer: the uptime clock moves on while Qt's timers stand still. The step that came
// due while asleep fires on waking, not a whole delay later.
TEST(BenchFuse, AStepThatCameDueDuringASleepFiresOnWaking) {
    auto host = std::make_shared<kestrova::platform::fake::FakeHostInfo>();
    host->uptime = 100.0;
    kestrova::platform::ScopedPort<kestrova::platform::HostInfo> port(host);
    QtFuseTimerSource timers;
    bool fired = false;
    // Asked for at uptime 100, so it is due at 110.
    timers.wakeAfter(10s, [&] { fired = true; });
    const auto spin = [&](int ms) {
        QElapsedTimer t;
        t.start();
        while (!fired && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    // Real time passes here but the uptime stays at 100, so nothing may fire. At 110.5 the step is
    // overdue and must fire within a second of real time, far less than a new 10 s delay.
    spin(400);
    EXPECT_FALSE(fired);
    host->uptime = 110.5; // ten seconds asleep
    spin(1000);
    EXPECT_TRUE(fired);
}
