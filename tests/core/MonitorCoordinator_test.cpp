/*
 * Checks how demand from visible surfaces, the power source, display sleep and settings turn into
 * start and stop calls on thirteen fake monitors. The coordinator derives a plan from these inputs
 * and touches only monitors whose schedule changed; raised demand applies at once, lowered demand
 * after a debounce. Nothing is applied before startUp or after stop. Tests clear the recorded
 * calls once the starting state is reached, act, then compare what was recorded, running the event
 * loop where work is delayed. The last part captures standard error to compare the trace line.
 */
#include "core/MonitorCoordinator.h"
#include "core/UserDefaults.h"
#include "platform/Port.h"
#include "platform/fake/FakePowerSignals.h"
#include "TestEnv.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

using namespace kestrova::core;
using namespace std::chrono_literals;
using kestrova::platform::ScopedPort;
namespace fake = kestrova::platform::fake;
using S = MonitorSurface;

namespace {

// Records every start and stop so tests see exactly which monitors were touched.
struct FakeMonitor final : TimedMonitor {
    std::vector<std::string> calls;
    // Cuts the interval to whole seconds, so a change below one second does not show in the
    // recorded text.
    void start(double seconds) override { calls.push_back("start " + std::to_string(static_cast<int>(seconds))); }
    void stop() override { calls.push_back("stop"); }
};

using MonitorTimedList = std::vector<TimedMonitor**>;

// Holds fakes for the three system ports, a settings file of its own for each test, and the
// coordinator under test. SetUp builds the coordinator but does not start it, so a test can record
// demand first.
class CoordinatorTest : public ::testing::Test {
protected:
    std::shared_ptr<fake::FakePowerSource> power = std::make_shared<fake::FakePowerSource>();
    std::shared_ptr<fake::FakeDisplaySleep> displays = std::make_shared<fake::FakeDisplaySleep>();
    std::shared_ptr<fake::FakeSystemPowerEvents> wake = std::make_shared<fake::FakeSystemPowerEvents>();
    ScopedPort<kestrova::platform::PowerSource> powerPort{power};
    ScopedPort<kestrova::platform::DisplaySleep> displayPort{displays};
    ScopedPort<kestrova::platform::SystemPowerEvents> wakePort{wake};
    UserDefaults defaults{kestrova::test::tempRoot() + "/coordinator-" +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json"};
    FakeMonitor system, network, packets, disk, sensors, powerMon, diskIO, drives, audio, displaysMon, tokens,
        tracer, apiFlow;
    std::vector<ProcessDetail> details;
    int stopAllCalls = 0;
    bool windowVisible = true;
    // Declared last and so destroyed first, while the ports, the settings and the monitors it
    // points to still exist.
    std::unique_ptr<MonitorCoordinator> c;

    void SetUp() override { c = make(); }

    // The window answer and the short debounce are in place before any startUp. Called again by
    // tests that need a second coordinator on the same ports and monitors.
    std::unique_ptr<MonitorCoordinator> make() {
        MonitorRegistry r = registry();
        r.setSystemDetail = [this](ProcessDetail d) { details.push_back(d); };
        r.stopAll = [this] { ++stopAllCalls; };
        auto coordinator = std::make_unique<MonitorCoordinator>(r, defaults);
        coordinator->setWindowsVisibleProvider([this] { return windowVisible; });
        coordinator->setDebounceInterval(40ms);
        return coordinator;
    }

    // Pairs registry slots with fakes by position, so the list here and the one in all() need the
    // same order and length. The callbacks setSystemDetail and stopAll stay unset; make() adds
    // them, and one test relies on their absence.
    MonitorRegistry registry() {
        MonitorRegistry r;
        MonitorTimedList list = {&r.system, &r.network, &r.packets, &r.disk, &r.sensors, &r.power, &r.diskIO,
                                 &r.drives, &r.audio, &r.displays, &r.tokens, &r.tracer, &r.apiFlow};
        auto monitors = all();
        for (size_t i = 0; i < list.size(); ++i) *list[i] = monitors[i];
        return r;
    }
    std::vector<FakeMonitor*> all() {
        return {&system, &network, &packets, &disk, &sensors, &powerMon, &diskIO,
                &drives, &audio,   &displaysMon, &tokens, &tracer, &apiFlow};
    }
    // Resets the recorded calls and details, but not stopAllCalls.
    void clearCalls() {
        for (auto* m : all()) m->calls.clear();
        details.clear();
    }
    // Counts calls, not monitors: one that was stopped and started again adds two.
    int touched() {
        int n = 0;
        for (auto* m : all()) n += static_cast<int>(m->calls.size());
        return n;
    }
    // Lets a pending debounced apply run (the debounce is 40 ms here).
    void settle() {
        // Waiting runs the event loop, which the debounce timer needs to fire. A test may have
        // reset the coordinator, hence the null check.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !c || !c->hasPendingApply(); }, 5000));
        // Gives work that follows the apply, or should not have followed it, a moment to show up.
        QTest::qWait(20);
    }
};

} // namespace

TEST_F(CoordinatorTest, StartUpAppliesDemandRecordedBefore) {
    c->setDemand(S::fleetBroadcast, true);
    EXPECT_FALSE(c->applied().has_value()); // not started: applies take no effect
    c->startUp();
    ASSERT_TRUE(c->applied().has_value());
    EXPECT_EQ(c->applied()->network, MonitorSchedule::running(10));
    // The first apply starts or stops every monitor and hands over the detail.
    for (auto* m : all()) EXPECT_EQ(m->calls.size(), 1u);
    EXPECT_EQ(details, std::vector<ProcessDetail>{ProcessDetail::totals});
    // The system monitor runs although the only demand is the fleet broadcast, which asks for the
    // network.
    EXPECT_EQ(system.calls, std::vector<std::string>{"start 3"});
    EXPECT_EQ(disk.calls, std::vector<std::string>{"stop"});
}

TEST_F(CoordinatorTest, RaiseAtOnceLowerAfterDebounce) {
    c->startUp();
    clearCalls();
    c->raiseDemand(S::network);
    EXPECT_EQ(network.calls, std::vector<std::string>{"start 5"});
    // Packets already ran every 15 seconds in the background. Demand shortens that with a new
    // start and no stop before it.
    EXPECT_EQ(packets.calls, std::vector<std::string>{"start 2"});
    EXPECT_EQ(touched(), 2); // only changed schedules restart
    clearCalls();

    c->lowerDemand(S::network);
    // The lowered demand is counted at once, but the monitors keep running until the debounce
    // ends.
    EXPECT_EQ(touched(), 0);
    EXPECT_TRUE(c->hasPendingApply());
    settle();
    EXPECT_EQ(network.calls, std::vector<std::string>{"stop"});
    EXPECT_EQ(packets.calls, std::vector<std::string>{"start 15"});
    EXPECT_EQ(touched(), 2);
}

TEST_F(CoordinatorTest, SectionSwitchInEitherOrder) {
    c->startUp();
    c->raiseDemand(S::network);
    clearCalls();
    // Old view leaves first, new one arrives: the raise applies everything at once, lowering included.
    c->lowerDemand(S::network);
    c->raiseDemand(S::sensors);
    EXPECT_EQ(network.calls, std::vector<std::string>{"stop"});
    EXPECT_EQ(sensors.calls, std::vector<std::string>{"start 5"});
    // The raise has already applied the lowering, so the debounced apply is dropped and not run a
    // second time.
    EXPECT_FALSE(c->hasPendingApply());
    clearCalls();
    // New view first, then the old one leaves: the old monitors stop after the debounce.
    c->raiseDemand(S::drives);
    c->lowerDemand(S::sensors);
    EXPECT_EQ(drives.calls, std::vector<std::string>{"start 2"});
    // The raise for drives does not stop sensors, whose demand was still counted when it applied.
    EXPECT_TRUE(sensors.calls.empty());
    settle();
    EXPECT_EQ(sensors.calls, std::vector<std::string>{"stop"});
}

TEST_F(CoordinatorTest, CountsAndSwitches) {
    c->startUp();
    c->raiseDemand(S::overview);
    c->raiseDemand(S::overview);
    clearCalls();
    c->lowerDemand(S::overview); // 2 → 1 still debounces, and changes nothing when it runs
    EXPECT_EQ(c->demandCount(S::overview), 1);
    EXPECT_TRUE(c->hasPendingApply());
    settle();
    EXPECT_EQ(touched(), 0);

    c->lowerDemand(S::tracer); // absent: nothing at all
    EXPECT_FALSE(c->hasPendingApply());

    c->raiseDemand(S::overview);
    c->setDemand(S::overview, true); // present: the count stays
    EXPECT_EQ(c->demandCount(S::overview), 2);
    c->setDemand(S::overview, false); // removed whatever its count
    EXPECT_EQ(c->demandCount(S::overview), 0);
    EXPECT_TRUE(c->hasPendingApply());
    c->lowerDemand(S::overview);
    EXPECT_EQ(c->demandCount(S::overview), 0);
    settle();
    // The detail falls back only now, after the last demand for the overview is gone.
    EXPECT_EQ(c->applied()->systemDetail, ProcessDetail::totals);
}

TEST_F(CoordinatorTest, DetailHandedOverOnlyWhenItChanges) {
    c->startUp();
    details.clear();
    c->raiseDemand(S::processes);
    c->raiseDemand(S::menuPopover);
    // The processes view already brings full detail. The popover wants the same, so the callback
    // is not called again.
    EXPECT_EQ(details, std::vector<ProcessDetail>{ProcessDetail::full});
}

TEST_F(CoordinatorTest, UnchangedInputsTouchNothing) {
    c->startUp();
    clearCalls();
    c->apply();
    EXPECT_EQ(touched(), 0);
    // A setting below its floor that stays at the floor re-times nothing; a real change re-times only
    // the monitors whose schedule changes.
    defaults.setValue("cpuRefreshInterval", 0.5);
    c->apply();
    defaults.setValue("cpuRefreshInterval", 0.7);
    // Cleared after the apply at 0.5, so only the step from 0.5 to 0.7 is measured.
    clearCalls();
    c->apply();
    EXPECT_EQ(touched(), 0);
    defaults.setValue("packetRefreshInterval", 20);
    c->apply();
    // The background interval of 15 seconds gives way to the setting. No other schedule depends on
    // it, so the total below is one call.
    EXPECT_EQ(packets.calls, std::vector<std::string>{"start 20"});
    EXPECT_EQ(touched(), 1);
}

TEST_F(CoordinatorTest, LastWindowClosingIsDebouncedAndCancelledByReturn) {
    // Demand comes before the start, so the first apply already runs at full detail and clearCalls
    // leaves a settled state.
    c->raiseDemand(S::overview);
    c->startUp();
    ASSERT_EQ(c->applied()->systemDetail, ProcessDetail::full);
    clearCalls();
    windowVisible = false;
    c->refreshWindowVisibility();
    // Hiding the window is debounced like lowered demand, so nothing has stopped yet.
    EXPECT_EQ(touched(), 0);
    windowVisible = true;
    c->refreshWindowVisibility(); // back within the debounce: cancels it
    EXPECT_FALSE(c->hasPendingApply());
    settle();
    EXPECT_EQ(touched(), 0);

    windowVisible = false;
    c->refreshWindowVisibility();
    settle();
    EXPECT_EQ(c->applied()->systemDetail, ProcessDetail::totals); // overview ignored without a window
    EXPECT_EQ(powerMon.calls, std::vector<std::string>{"stop"});
}

TEST_F(CoordinatorTest, DisplaysAndBudgetFromThePorts) {
    // With no window, the popover is the only surface that can keep monitors at full pace.
    windowVisible = false;
    c->startUp();
    c->raiseDemand(S::menuPopover);
    // A copy, because later applies replace the plan inside the coordinator.
    const MonitorPlan popover = *c->applied();
    displays->set(true);
    QCoreApplication::processEvents(); // observer work runs shortly after the notification
    EXPECT_TRUE(c->screensAsleep());
    EXPECT_EQ(*c->applied(), popover); // the popover keeps the plan awake

    c->lowerDemand(S::menuPopover);
    settle();
    EXPECT_EQ(c->applied()->system, MonitorSchedule::running(30)); // dormant

    power->battery = true;
    power->notify();
    QCoreApplication::processEvents();
    EXPECT_EQ(c->budget(), PowerBudget::battery);
    // The power budget stretches the dormant interval: 30 seconds on wall power, 60 on battery,
    // 120 in low-power mode.
    EXPECT_EQ(c->applied()->system, MonitorSchedule::running(60));

    power->lowPower = true; // low-power mode wins over the source; picked up on wake
    // No power notification is sent after the flag changed, so the wake event alone has to make
    // the coordinator read it.
    wake->wake();
    QCoreApplication::processEvents();
    EXPECT_EQ(c->budget(), PowerBudget::lowPower);
    EXPECT_EQ(c->applied()->system, MonitorSchedule::running(120));
}

TEST_F(CoordinatorTest, ObserversOutliveTheCoordinator) {
    c->startUp();
    c.reset();
    // Cleared after the reset, so that calls made during destruction are not taken for calls from
    // a leftover observer. The stopAll count is noted here for the same reason.
    clearCalls();
    const int stopsBefore = stopAllCalls;
    power->battery = true;
    displays->set(true);
    power->notify();
    wake->wake();
    // Notifications are handled from the event loop, so without this the test would end before a
    // leftover observer had its chance to act.
    QCoreApplication::processEvents();
    EXPECT_EQ(touched(), 0); // the gone coordinator's observers do nothing
    EXPECT_EQ(stopAllCalls, stopsBefore);

    // A later coordinator shares the ports with the dead one's observers and still hears every change.
    c = make();
    c->startUp();
    EXPECT_EQ(c->budget(), PowerBudget::battery);
    power->battery = false;
    power->notify();
    displays->set(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(c->budget(), PowerBudget::wall);
    EXPECT_TRUE(c->screensAsleep());
}

TEST_F(CoordinatorTest, StopEndsEverything) {
    c->raiseDemand(S::network);
    c->startUp();
    // Leaves a debounced apply waiting, which stop has to cancel. Otherwise it would run after the
    // monitors were stopped.
    c->lowerDemand(S::network);
    c->stop();
    EXPECT_EQ(stopAllCalls, 1);
    EXPECT_FALSE(c->isStarted());
    EXPECT_FALSE(c->applied().has_value());
    EXPECT_FALSE(c->hasPendingApply());
    EXPECT_EQ(c->demandCount(S::network), 0);
    clearCalls();
    // Demand may still be raised after stop, but no monitor starts from it.
    c->raiseDemand(S::tracer);
    displays->set(true);
    QCoreApplication::processEvents();
    settle();
    EXPECT_EQ(touched(), 0);
    EXPECT_TRUE(c->screensAsleep()); // inputs still follow; nothing applies
}

TEST_F(CoordinatorTest, StopWithoutContainerStopsEachMonitor) {
    // Uses registry() directly, so there is no stopAll callback and stop has to go through the
    // monitors one by one. It does so even though this coordinator was never started.
    MonitorCoordinator bare(registry(), defaults);
    bare.stop();
    for (auto* m : all()) EXPECT_EQ(m->calls, std::vector<std::string>{"stop"});
}

namespace {

// Captures what the process writes to standard error while alive.
class StderrCapture {
public:
    // Redirects file descriptor 2 itself, which catches output whatever call writes it. Flushing
    // first sends text buffered earlier to the old target, and the duplicate in saved_ keeps that
    // target open for finish().
    StderrCapture() {
        std::fflush(stderr);
        saved_ = ::dup(2);
        path_ = (kestrova::test::tempRoot() + "/stderr.txt").toStdString();
        const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 2);
        ::close(fd);
    }
    // Puts standard error back and returns what was written since construction. Call it exactly
    // once per capture, as it closes saved_ and no destructor does the restoring.
    std::string finish() {
        // Text still buffered belongs to the capture, so it has to reach the file before
        // descriptor 2 changes back.
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        std::FILE* f = std::fopen(path_.c_str(), "rb");
        std::string text;
        char buf[4096];
        size_t n;
        while (f && (n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
        if (f) std::fclose(f);
        return text;
    }

private:
    int saved_ = -1;
    std::string path_;
};

} // namespace

TEST_F(CoordinatorTest, TraceLine) {
    // These values leave tracing off; "1" below turns it on.
    for (const char* value : {"0", "true", ""}) {
        qputenv("KESTROVA_TRACE_MONITORS", value);
        EXPECT_FALSE(make()->isTracing()) << value;
    }
    qputenv("KESTROVA_TRACE_MONITORS", "1");
    auto traced = make();
    // Removed right after construction, so coordinators built by later tests do not trace. The
    // assertion that follows also shows that the setting was read when the object was built.
    qunsetenv("KESTROVA_TRACE_MONITORS");
    ASSERT_TRUE(traced->isTracing());

    StderrCapture capture;
    traced->raiseDemand(S::overview);
    traced->startUp();
    traced->apply(); // unchanged: no second line
    const std::string text = capture.finish();
    // The whole line is compared, so a changed default interval, a renamed monitor or a new order
    // in the plan shows up here. Seconds are printed with one decimal.
    EXPECT_EQ(text,
              "[monitors] visible surfaces=[overview] detail=full MonitorPlan(system: "
              "Kestrova.MonitorSchedule.running(3.0), systemDetail: Kestrova.ProcessDetail.full, "
              "network: Kestrova.MonitorSchedule.stopped, packets: Kestrova.MonitorSchedule.running(15.0), "
              "disk: Kestrova.MonitorSchedule.stopped, sensors: Kestrova.MonitorSchedule.stopped, "
              "power: Kestrova.MonitorSchedule.running(5.0), diskIO: Kestrova.MonitorSchedule.stopped, "
              "drives: Kestrova.MonitorSchedule.running(15.0), audio: Kestrova.MonitorSchedule.stopped, "
              "displays: Kestrova.MonitorSchedule.stopped, tokens: Kestrova.MonitorSchedule.running(60.0), "
              "tracer: Kestrova.MonitorSchedule.stopped, apiFlow: Kestrova.MonitorSchedule.stopped)\n");
}

TEST_F(CoordinatorTest, TraceModeAndSurfaceOrder) {
    windowVisible = false;
    c->raiseDemand(S::network);
    c->raiseDemand(S::menuPopover);
    c->raiseDemand(S::aiUsage);
    c->startUp();
    power->battery = true;
    // The fake sends no notification here. The budget and the display state are set by direct
    // calls, so no event loop run is needed before the line is read.
    c->refreshBudget();
    c->setScreensAsleep(true);
    // Surfaces as demanded (hidden-dashboard ones included), in code-point order; the mode says the
    // displays sleep although the popover keeps the plan awake.
    const std::string line = c->traceLine(*c->applied()).toStdString();
    // Compares only the part before the plan, whose schedules are not the subject here.
    EXPECT_EQ(line.substr(0, line.find(" MonitorPlan(")),
              "[monitors] dormant on battery surfaces=[aiUsage,menuPopover,network] detail=full");
    c->setScreensAsleep(false);
    // 33 is the length of the expected text with its closing space. The mode is background because
    // the displays are awake again while the window is still hidden.
    EXPECT_EQ(c->traceLine(*c->applied()).toStdString().substr(0, 33), "[monitors] background on battery ");
}
