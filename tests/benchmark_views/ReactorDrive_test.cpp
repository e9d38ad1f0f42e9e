/*
 * Checks the reactor gauge in two layers. The free functions in `reactor` are compared with tables
 * of inputs and results, and a ReactorDrive is then taken through ignition, charging, kicks and
 * landings on a clock the tests move by hand. Direct calls such as ignite() or landScore() show
 * their effect at once, while changes made through setters after appear() are picked up together
 * on the next pass(). Later stages of an effect are queued in SteppedTimers and run when advance()
 * reaches them, so a test can look one millisecond before and exactly at a deadline.
 */
#include "benchmark_views/reactor/ReactorDrive.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <algorithm>
#include <limits>
#include <vector>

using namespace kestrova::benchmark_views;
using namespace std::chrono_literals;
using P = BenchFusePhase;
using C = ReactorCurve;

namespace {

// Progress that is not finite counts as 0 in the spoken value and the charge level, unlike 1.7,
// which is read as 100 percent. NaN also compares false with every number, so a range check alone
// would not catch it.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();
// A fixed instant in UTC keeps the results independent of the machine's clock and time zone.
const QDateTime t0(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC);

// A clock the test moves: each follow-up runs when the time reaches it, in the order they were asked for.
struct SteppedTimers final : ReactorTimers {
    struct Task {
        // Absolute time on this clock in milliseconds after t0, not the delay that was asked for.
        qint64 due;
        int seq;
        // Turns null by itself when the object is destroyed, which lets advance() drop a follow-up
        // whose owner has gone.
        QPointer<QObject> owner;
        std::function<void()> fire;
    };
    qint64 ms = 0;
    int seq = 0;
    std::vector<Task> tasks;

    QDateTime now() const override { return t0.addMSecs(ms); }
    // Queues and never calls `fire` itself, so even a zero delay waits for the next advance(), as
    // it would wait for an event loop.
    void after(std::chrono::milliseconds delay, QObject* owner, std::function<void()> fire) override {
        tasks.push_back({ms + delay.count(), seq++, owner, std::move(fire)});
    }
    // Runs what falls due up to and including the new time, also follow-ups queued on the way. A
    // callback that asks for another zero delay each time it runs would keep this loop from
    // ending.
    void advance(std::chrono::milliseconds by) {
        const qint64 until = ms + by.count();
        for (;;) {
            // Earliest first, and among equal times the one asked for first. The list itself stays
            // unsorted, so the search is repeated after each task.
            const auto next = std::min_element(tasks.begin(), tasks.end(), [](const Task& a, const Task& b) {
                return a.due != b.due ? a.due < b.due : a.seq < b.seq;
            });
            if (next == tasks.end() || next->due > until) break;
            // The task leaves the list before it runs, because its callback may call after() and
            // make the vector move its elements.
            Task task = std::move(*next);
            tasks.erase(next);
            // The clock stands at the task's own time while it runs. A 40 ms frame that asks for
            // its successor is thus due at 40, 80, 120 and so on within one advance(1000ms).
            ms = task.due;
            if (task.owner) task.fire();
        }
        // Time reaches the end of the step even when nothing was due.
        ms = until;
    }
};

// The drive owns the timers, and `timers` is a plain pointer for the test's use. It must stay
// declared before `drive`, whose initializer reads it.
struct Reactor {
    SteppedTimers* timers = new SteppedTimers;
    ReactorDrive drive{std::unique_ptr<ReactorTimers>(timers)};
    void pass() { timers->advance(0ms); } // the event loop's next turn, where the hooks run
};

ReactorInputs inputs(P phase, bool running, std::optional<double> score = std::nullopt, double progress = 0) {
    ReactorInputs in;
    in.fusePhase = phase;
    in.isRunning = running;
    in.score = score;
    in.progress = progress;
    return in;
}

} // namespace

// The order tested is burning, igniting, running, then a score, then nothing. In the first row a
// burning fuse hides both the run and the score of 900.
TEST(ReactorGauge, ReadoutCaptionAndSpokenValueTakeTheFirstMatchingRow) {
    struct Row {
        const char* what;
        ReactorInputs in;
        // The number as counted up so far, which the readout rounds: 1234.6 gives "1235". The
        // caption and the spoken value do not receive it.
        double shown;
        const char* readout;
        const char* caption;
        const char* spoken;
    };
    ReactorInputs points = inputs(P::idle(), false, 1234.6);
    points.unit = "pts";
    // Early progress reads as ignition: 0.01 shows "FULL" while the spoken value already says 1
    // percent. NaN lands in that same row, but infinity gets past it and reads "0%" with "BOOST".
    const Row rows[] = {
        {"burning wins over a score and a run", inputs(P::burning(3, 5), true, 900, 0.5), 900, "3",
         "CHARGING", "Charging, 3 seconds left"},
        {"igniting", inputs(P::igniting(), false), 0, "FULL", "IGNITION", "Full, igniting"},
        {"at rest without a score", inputs(P::idle(), false), 0, "—", "SCORE", "No score yet"},
        {"just started", inputs(P::idle(), true, std::nullopt, 0.01), 0, "FULL", "IGNITION",
         "Charging, 1 percent"},
        {"progress not a number", inputs(P::idle(), true, std::nullopt, notANumber), 0, "FULL", "IGNITION",
         "Charging, 0 percent"},
        {"infinite progress", inputs(P::idle(), true, std::nullopt, infinity), 0, "0%", "BOOST",
         "Charging, 0 percent"},
        {"halfway", inputs(P::idle(), true, std::nullopt, 0.5), 0, "50%", "BOOST", "Charging, 50 percent"},
        {"past the end", inputs(P::idle(), true, std::nullopt, 1.7), 0, "100%", "BOOST",
         "Charging, 100 percent"},
        {"a score, counted up", points, 1234.6, "1235", "PTS", "1235 points"},
        // The number counts towards the score; the spoken value is the score itself.
        {"a score, still counting", inputs(P::idle(), false, 1000), 400, "400", "SCORE", "1000 points"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The expected texts are UTF-8 because the readout without a score is a dash outside
        // ASCII.
        EXPECT_EQ(reactor::readoutText(row.in, row.shown), QString::fromUtf8(row.readout));
        EXPECT_EQ(reactor::caption(row.in), row.caption);
        EXPECT_EQ(reactor::accessibilityValueText(row.in), row.spoken);
    }
}

TEST(ReactorGauge, ChargeLevel) {
    struct Row {
        const char* what;
        ReactorInputs in;
        // The stored fill counts at rest without a score. With a score of 1000 the 0.9 passed here
        // is ignored and the level is 0.5.
        double fill;
        bool hold;
        bool still;
        double level;
    };
    // The seconds left and the start time are set independently, so a row can make them disagree.
    // A negative value puts the start in the future, and nullopt leaves it unset.
    const auto fused = [](P phase, std::optional<qint64> startedMsAgo) {
        ReactorInputs in = inputs(phase, false);
        if (startedMsAgo) in.fuseStartedAt = t0.addMSecs(-*startedMsAgo);
        return in;
    };
    // With motion the clock decides: 4500 ms of 10 s is 0.45. With reduced motion or no start time
    // the whole seconds decide: 6 of 10 left is 0.4, and 3 of 5 left is also 0.4. Scores are
    // measured against 2000.
    const Row rows[] = {
        {"igniting", inputs(P::igniting(), false), 0, false, false, 1},
        {"smooth through the countdown", fused(P::burning(6, 10), 4000), 0, false, false, 0.4},
        {"smooth, between the seconds", fused(P::burning(6, 10), 4500), 0, false, false, 0.45},
        {"smooth, held at full", fused(P::burning(1, 10), 20000), 0, false, false, 1},
        {"smooth, started in the future", fused(P::burning(10, 10), -3000), 0, false, false, 0},
        {"whole seconds with reduced motion", fused(P::burning(6, 10), 4500), 0, false, true, 0.4},
        {"whole seconds without a start", fused(P::burning(3, 5), std::nullopt), 0, false, false, 0.4},
        {"a fuse of no length is full", fused(P::burning(0, 0), 100), 0, false, false, 1},
        {"a score of 1000 is half", inputs(P::idle(), false, 1000), 0.9, false, false, 0.5},
        {"above 2000 is full", inputs(P::idle(), false, 2500), 0, false, false, 1},
        {"a negative score is empty", inputs(P::idle(), false, -5), 0, false, false, 0},
        {"no score at rest shows the fill", inputs(P::idle(), false), 0.37, false, false, 0.37},
        {"held full while running", inputs(P::idle(), true, std::nullopt, 0.3), 0, true, false, 1},
        {"the progress once released", inputs(P::idle(), true, std::nullopt, 0.3), 0, false, false, 0.3},
        {"progress not a number", inputs(P::idle(), true, std::nullopt, notANumber), 0, false, false, 0},
        {"infinite progress", inputs(P::idle(), true, std::nullopt, infinity), 0, false, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_DOUBLE_EQ(reactor::chargeLevel(row.in, row.fill, row.hold, t0, row.still), row.level);
    }
}

// The peak uses the same scale as the score, so 1800 of 2000 is 0.9 and 40 is exactly 0.02, which
// falls just short of a marker.
TEST(ReactorGauge, ThePeakIsMarkedOnlyAtRestAndAboveTwoPercent) {
    ReactorInputs rest = inputs(P::idle(), false, 1000);
    rest.peakScore = 1800;
    EXPECT_EQ(reactor::peakFill(rest), 0.9);
    rest.peakScore = 40;
    EXPECT_EQ(reactor::peakFill(rest), 0.02); // present, but not above 0.02: no marker

    Reactor r;
    r.drive.setPeakScore(40);
    EXPECT_FALSE(r.drive.peakMarked());
    r.drive.setPeakScore(1800);
    EXPECT_TRUE(r.drive.peakMarked());
    r.drive.setIsRunning(true);
    EXPECT_FALSE(r.drive.peakMarked());
    r.drive.setIsRunning(false);
    // The run has ended before the fuse burns, so the burning phase alone must hide the marker
    // here.
    r.drive.setFusePhase(P::burning(2, 3));
    EXPECT_FALSE(r.drive.peakMarked());
    // An empty QVariant clears the peak. Back at idle, the missing peak is the one reason left for
    // no marker.
    r.drive.setPeakScore(QVariant());
    r.drive.setFusePhase(P::idle());
    EXPECT_FALSE(r.drive.peakMarked());
}

TEST(ReactorDrive, IgnitionClearsTheContainmentAfterItsHold) {
    for (const bool still : {false, true}) {
        SCOPED_TRACE(still ? "reduced motion" : "motion");
        Reactor r;
        r.drive.ignite(still);
        EXPECT_TRUE(r.drive.containment());
        EXPECT_EQ(r.drive.flash(), !still);
        EXPECT_TRUE(r.drive.chargedHold());
        EXPECT_EQ(r.drive.fill(), 1);
        EXPECT_EQ(r.drive.heatPulse(), still ? 0.5 : 1.0);
        // The hold is shorter with reduced motion, and the two checks below pin its end to the
        // millisecond.
        const auto hold = still ? 80ms : 260ms;
        r.timers->advance(hold - 1ms);
        EXPECT_TRUE(r.drive.containment());
        r.timers->advance(1ms);
        EXPECT_FALSE(r.drive.containment());
        EXPECT_FALSE(r.drive.flash());
        EXPECT_EQ(r.drive.heatPulse(), 0.55);
        EXPECT_EQ(r.drive.heatCurve(), still ? C::none() : C::easeOut(0.45));
    }
}

TEST(ReactorDrive, BeginChargeKeepsTheHeatAtLeastAtPointFourThenEasesToIt) {
    Reactor warm;
    warm.drive.ignite(false);
    // 300 ms is past the ignition's 260 ms hold, so the heat has already dropped to 0.55 when
    // charging begins.
    warm.timers->advance(300ms);
    warm.drive.beginCharge(false);
    EXPECT_EQ(warm.drive.heatPulse(), 0.55); // left as the ignition left it
    // The ease to 0.4 is timed from beginCharge(), not from the ignition: 419 ms leaves the heat
    // alone and the 420th changes it.
    warm.timers->advance(419ms);
    EXPECT_EQ(warm.drive.heatPulse(), 0.55);
    warm.timers->advance(1ms);
    EXPECT_EQ(warm.drive.heatPulse(), 0.4);
    EXPECT_EQ(warm.drive.heatCurve(), C::easeOut(0.5));

    for (const bool still : {false, true}) {
        Reactor cold;
        cold.drive.beginCharge(still);
        EXPECT_EQ(cold.drive.heatPulse(), still ? 0.45 : 0.8);
        EXPECT_TRUE(cold.drive.chargedHold());
        EXPECT_EQ(cold.drive.fill(), 0); // not running yet: the tube shows the fill it had
        cold.timers->advance(still ? 120ms : 420ms);
        EXPECT_EQ(cold.drive.heatPulse(), 0.4);
    }
}

TEST(ReactorDrive, TheKickIsTheSameWithOrWithoutReducedMotion) {
    for (const bool still : {false, true}) {
        Reactor r;
        r.drive.setReduceMotion(still);
        // An equal count is no increase and must leave the flash off.
        r.drive.kickOnIncrease(2, 2);
        EXPECT_FALSE(r.drive.flash());
        r.drive.kickOnIncrease(2, 3);
        EXPECT_TRUE(r.drive.flash());
        EXPECT_EQ(r.drive.heatPulse(), 1);
        r.timers->advance(179ms);
        EXPECT_TRUE(r.drive.flash());
        r.timers->advance(1ms);
        EXPECT_FALSE(r.drive.flash());
        EXPECT_EQ(r.drive.heatPulse(), 0.45);
        EXPECT_EQ(r.drive.heatCurve(), C::easeOut(0.35));
    }
}

TEST(ReactorDrive, LandingOvershootsByPointZeroSixCappedAtAFullTube) {
    struct Row {
        double score;
        double overshoot;
        double level;
    };
    // The overshoot is the level plus 0.06, at most 1: 1000 gives 0.5 and 0.56, while 1970 gives
    // 0.985 and would reach 1.045 without the cap.
    for (const Row row : {Row{1000, 0.56, 0.5}, Row{2500, 1, 1}, Row{1970, 1, 0.985}}) {
        SCOPED_TRACE(row.score);
        Reactor r;
        r.drive.setScore(row.score);
        r.drive.landScore(false);
        EXPECT_DOUBLE_EQ(r.drive.fill(), row.overshoot);
        EXPECT_EQ(r.drive.fillCurve(), C::springy(ReactorSpring::land));
        EXPECT_TRUE(r.drive.flash());
        EXPECT_EQ(r.drive.heatPulse(), 1);
        // The shown score is set to its target at once. The counting up is left to the curve that
        // goes with it.
        EXPECT_EQ(r.drive.shownScore(), row.score);
        EXPECT_EQ(r.drive.shownScoreCurve(), C::springy(ReactorSpring::landScore));
        r.timers->advance(260ms);
        EXPECT_DOUBLE_EQ(r.drive.fill(), row.level);
        EXPECT_EQ(r.drive.fillCurve(), C::springy(ReactorSpring::landSettle));
        EXPECT_FALSE(r.drive.flash());
        EXPECT_EQ(r.drive.heatPulse(), 0);
        EXPECT_EQ(r.drive.heatCurve(), C::easeOut(0.4));
    }
}

TEST(ReactorDrive, UnderReducedMotionTheLandingStartsNoTaskAndAnimatesNothing) {
    Reactor r;
    r.drive.setScore(1000);
    r.drive.landScore(true);
    // The list is empty although setScore() came first, so before appear() the setter has queued
    // nothing either.
    EXPECT_TRUE(r.timers->tasks.empty());
    EXPECT_EQ(r.drive.fill(), 0.5);
    EXPECT_FALSE(r.drive.flash());
    EXPECT_EQ(r.drive.heatPulse(), 0);
    EXPECT_EQ(r.drive.shownScore(), 1000);
    EXPECT_EQ(r.drive.fillCurve(), C::none());
    EXPECT_EQ(r.drive.shownScoreCurve(), C::none());

    r.drive.settle(true);
    r.drive.track(0.3, true);
    EXPECT_EQ(r.drive.fillCurve(), C::none());
    EXPECT_EQ(r.drive.shownScoreCurve(), C::none());
    // The same call with motion allowed brings the springs back, so the empty curves above come
    // from the flag.
    r.drive.settle(false);
    EXPECT_EQ(r.drive.fillCurve(), C::springy(ReactorSpring::soft));
    EXPECT_EQ(r.drive.shownScoreCurve(), C::springy(ReactorSpring::snappy));
}

// A run as the floating page feeds it, through the change hooks: the inputs of one update land in any
// order and are taken together.
TEST(ReactorDrive, ARunThroughTheHooks) {
    Reactor r;
    r.drive.setScore(800); // the last run's score, shown at once on appear
    r.drive.setReduceMotion(false);
    // appear() takes the current inputs without a pass: 800 of 2000 is a fill of 0.4.
    r.drive.appear();
    EXPECT_EQ(r.drive.shownScore(), 800);
    EXPECT_DOUBLE_EQ(r.drive.fill(), 0.4);

    // Arm: the page clears the score and starts the fuse.
    r.drive.setScore(QVariant());
    // The start must come from the same clock that the frames read, or the level would not follow
    // advance().
    r.drive.setFuseStartedAt(r.timers->now());
    r.drive.setFusePhase(P::burning(5, 5));
    r.pass();
    EXPECT_EQ(r.drive.fillCurve(), C::linear(0.08)); // the level hook follows the fuse
    EXPECT_TRUE(r.drive.framesWanted());
    r.timers->advance(1000ms); // frames move the level with the clock
    // 1000 of 5000 ms is 0.2. The tolerance allows for a level that stands at the last frame
    // instead of the exact time.
    EXPECT_NEAR(r.drive.level(), 0.2, 0.0401);
    r.drive.setFusePhase(P::burning(4, 5));
    r.pass();
    EXPECT_NEAR(r.drive.fill(), 0.2, 1e-9);

    r.drive.setFusePhase(P::igniting());
    r.pass();
    EXPECT_TRUE(r.drive.containment());
    EXPECT_FALSE(r.drive.framesWanted());
    // 100 ms into the ignition's 260 ms hold, so the run below begins while its follow-up is still
    // waiting.
    r.timers->advance(100ms);

    // The run starts before the ignition's hold has ended; the page puts the phase back in the same update.
    r.drive.setIsRunning(true);
    r.drive.setFusePhase(P::idle());
    r.drive.setProgress(0.3);
    r.pass();
    EXPECT_TRUE(r.drive.chargedHold());
    EXPECT_EQ(r.drive.level(), 1); // held full while the arc shows the progress
    EXPECT_EQ(r.drive.heatPulse(), 1);
    r.timers->advance(200ms); // the ignition's follow-up still runs
    EXPECT_FALSE(r.drive.containment());
    EXPECT_EQ(r.drive.heatPulse(), 0.55);
    // 500 ms after the run began, past the 420 ms after which charging eases the heat to 0.4.
    r.timers->advance(300ms);
    EXPECT_EQ(r.drive.heatPulse(), 0.4);

    // Ends with a score: the score may land before or after the running flag.
    r.drive.setScore(1000);
    r.drive.setIsRunning(false);
    r.pass();
    EXPECT_FALSE(r.drive.chargedHold());
    EXPECT_TRUE(r.drive.flash());
    EXPECT_DOUBLE_EQ(r.drive.fill(), 0.56);
    // The level already follows the score, 1000 of 2000, while the fill still overshoots by 0.06.
    EXPECT_EQ(r.drive.level(), 0.5);
    r.timers->advance(260ms);
    EXPECT_DOUBLE_EQ(r.drive.fill(), 0.5);
}

TEST(ReactorDrive, ARunEndingWithoutAScoreSettlesOnTheHeldLevel) {
    Reactor r;
    r.drive.setReduceMotion(true);
    r.drive.appear();
    r.drive.setIsRunning(true);
    r.drive.setProgress(0.7);
    r.pass();
    // The tube is held full during the run although the progress is 0.7, and this held fill is
    // what remains afterwards.
    EXPECT_EQ(r.drive.fill(), 1);
    r.drive.setIsRunning(false);
    r.pass();
    EXPECT_FALSE(r.drive.chargedHold());
    EXPECT_TRUE(r.drive.drawsFill());
    EXPECT_EQ(r.drive.level(), 1);
    EXPECT_EQ(r.drive.readoutText(), "—");
}

TEST(ReactorDrive, TheFrameClockTicksOnlyWhileTheFuseBurnsWithMotion) {
    Reactor r;
    r.drive.appear();
    r.drive.setFuseStartedAt(r.timers->now());
    r.drive.setReduceMotion(true);
    r.drive.setFusePhase(P::burning(3, 3));
    r.pass();
    EXPECT_FALSE(r.drive.framesWanted());
    EXPECT_TRUE(r.timers->tasks.empty());
    // 900 ms have passed, but the phase still says 3 of 3 seconds left, so the stepped level stays
    // at 0.
    r.timers->advance(900ms);
    EXPECT_EQ(r.drive.level(), 0); // whole-second steps

    r.drive.setReduceMotion(false);
    r.pass();
    int frames = 0;
    QObject::connect(&r.drive, &ReactorDrive::levelChanged, [&] { ++frames; });
    r.timers->advance(1000ms);
    EXPECT_LE(frames, 30);
    // One frame each 40 ms makes about 25 in a second. The bounds leave room for where the first
    // one falls and for a few extra signals.
    EXPECT_GE(frames, 24); // 1000 / 40
    r.drive.setFusePhase(P::idle());
    // The pass lets the drive see the idle phase before the counter is reset, so a change of level
    // from that switch is not taken for a frame.
    r.pass();
    frames = 0;
    r.timers->advance(2000ms);
    EXPECT_EQ(frames, 0);
    EXPECT_TRUE(r.timers->tasks.empty());
}
