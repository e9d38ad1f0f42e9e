/*
 * Checks how plan() turns a display-sleep flag, a visible-window flag, the surfaces in use, the
 * refresh intervals and the power budget into one schedule per monitor, and how
 * loadMonitorIntervals() turns stored settings into those intervals. Demanded monitors are
 * expected at their base rate, while background and dormant rates are stretched by the budget: ×1
 * on wall power, ×2 on battery, ×4 in low power. The expected numbers are literals built on the
 * default intervals, so changing a default means changing them here too.
 */
#include "core/MonitorPlan.h"
#include "core/UserDefaults.h"
#include "TestEnv.h"

#include <gtest/gtest.h>
#include <limits>
#include <map>

using namespace kestrova::core;
using S = MonitorSurface;

namespace {

MonitorSchedule run(double s) { return MonitorSchedule::running(s); }
const MonitorSchedule stopped = MonitorSchedule::stopped();

// Which fields of a default-interval plan run at their base (on-screen) rate.
std::set<std::string> fieldsAtBase(const MonitorPlan& p) {
    std::set<std::string> out;
    // The rate alone can't prove demand here: the sampler also runs every 3 s in the background
    // with a window visible. Full process detail is what tells the two apart.
    if (p.system == run(3) && p.systemDetail == ProcessDetail::full) out.insert("system");
    // Each entry pairs the planned schedule with its base rate. A monitor at a slower background
    // rate, such as packets at 15 s instead of 2 s, is left out of the result.
    const std::pair<const char*, std::pair<MonitorSchedule, MonitorSchedule>> fields[] = {
        {"network", {p.network, run(5)}}, {"packets", {p.packets, run(2)}}, {"disk", {p.disk, run(60)}},
        {"sensors", {p.sensors, run(5)}}, {"power", {p.power, run(5)}},     {"diskIO", {p.diskIO, run(5)}},
        {"drives", {p.drives, run(2)}},   {"audio", {p.audio, run(2)}},     {"displays", {p.displays, run(10)}},
        {"tokens", {p.tokens, run(15)}},  {"tracer", {p.tracer, run(2)}},   {"apiFlow", {p.apiFlow, run(5)}},
    };
    for (const auto& [name, pair] : fields)
        if (pair.first == pair.second) out.insert(name);
    return out;
}

} // namespace

TEST(MonitorPlan, EverySurfaceDemandsItsMonitors) {
    // Fleet broadcasting has an empty set because its monitors run at a slower rate of their own,
    // not because it demands nothing.
    const std::map<S, std::set<std::string>> table = {
        {S::menuPopover, {"system", "network", "packets", "sensors", "tokens"}},
        {S::floatingPanel, {"system", "network", "packets", "power", "drives", "tokens"}},
        {S::overview, {"system", "power"}},
        {S::overviewDiskByApp, {"disk"}},
        {S::processes, {"system"}},
        {S::cores, {"diskIO"}},
        {S::network, {"network", "packets"}},
        {S::diskIO, {"diskIO"}},
        {S::drives, {"drives"}},
        {S::streams, {"diskIO", "audio", "displays"}},
        {S::sensors, {"sensors"}},
        {S::aiUsage, {"network", "tokens", "apiFlow"}},
        {S::tracer, {"system", "network", "diskIO", "tracer"}},
        {S::installedApps, {"disk"}},
        {S::fleetBroadcast, {}},
    };
    // A surface added without a row here stops the test at this point, before table.at() could
    // throw for it.
    ASSERT_EQ(table.size(), allMonitorSurfaces().size());
    for (S surface : allMonitorSurfaces()) {
        const MonitorPlan p = plan(false, true, {surface}, MonitorIntervals{}, PowerBudget::wall);
        EXPECT_EQ(fieldsAtBase(p), table.at(surface)) << toString(surface).toStdString();
    }
}

TEST(MonitorPlan, BackgroundRates) {
    // Nothing demanded, a window visible: the sampler keeps its base rate with totals only.
    MonitorPlan visible = plan(false, true, {}, MonitorIntervals{}, PowerBudget::wall);
    // Fields not set below keep MonitorPlan's defaults, and the whole-plan comparison checks those
    // as well.
    MonitorPlan expected;
    expected.system = run(3);
    expected.systemDetail = ProcessDetail::totals;
    expected.packets = run(15);
    expected.drives = run(15);
    expected.tokens = run(60);
    EXPECT_EQ(visible, expected);

    // No window, on battery: every background rate doubles, the sampler's too.
    expected.system = run(6);
    expected.packets = run(30);
    expected.drives = run(30);
    expected.tokens = run(120);
    EXPECT_EQ(plan(false, false, {}, MonitorIntervals{}, PowerBudget::battery), expected);

    // A demanded monitor runs at its base rate whatever the budget.
    const MonitorPlan popover = plan(false, false, {S::menuPopover}, MonitorIntervals{}, PowerBudget::lowPower);
    EXPECT_EQ(popover.system, run(3));
    EXPECT_EQ(popover.network, run(5));
    EXPECT_EQ(popover.drives, run(60)); // not demanded: max(15, 2) × 4
}

TEST(MonitorPlan, DormantOnlyWithNothingOnScreen) {
    MonitorPlan dormant;
    // The dormant sampler runs at the larger of 30 s and its own interval, then the budget scales
    // it: max(30, 3) × 1 = 30 here, and × 4 = 120 in low power below. Packets, drives and tokens
    // lose their background rates.
    dormant.system = run(30);
    dormant.systemDetail = ProcessDetail::totals;
    // Dashboard surfaces without a visible window count for nothing.
    EXPECT_EQ(plan(true, false, {S::overview, S::processes}, MonitorIntervals{}, PowerBudget::wall), dormant);
    dormant.system = run(120);
    EXPECT_EQ(plan(true, false, {S::overview, S::processes}, MonitorIntervals{}, PowerBudget::lowPower), dormant);
    // A visible window with no demand is still dormant while the displays sleep.
    dormant.system = run(30);
    EXPECT_EQ(plan(true, true, {}, MonitorIntervals{}, PowerBudget::wall), dormant);
    // A slow sampler setting stretches the dormant rate too.
    MonitorIntervals slow;
    // The setting is above the 30 s dormant minimum, so it wins: max(30, 45) × 2 = 90.
    slow.cpu = 45;
    EXPECT_EQ(plan(true, false, {}, slow, PowerBudget::battery).system, run(90));

    // The floating panel keeps the plan awake: exactly the plan of awake displays.
    EXPECT_EQ(plan(true, false, {S::floatingPanel}, MonitorIntervals{}, PowerBudget::wall),
              plan(false, false, {S::floatingPanel}, MonitorIntervals{}, PowerBudget::wall));
}

TEST(MonitorPlan, FleetServingKeepsItsMonitorsAtTheFleetRate) {
    // Unlike demand from an on-screen surface, the fleet rate does stretch with the budget: 10 s ×
    // 4 = 40 s. The sampler stays in the background with totals only, at 3 s × 4 = 12 s.
    const MonitorPlan p = plan(false, false, {S::fleetBroadcast}, MonitorIntervals{}, PowerBudget::lowPower);
    EXPECT_EQ(p.network, run(40));
    EXPECT_EQ(p.sensors, run(40));
    EXPECT_EQ(p.power, run(40));
    EXPECT_EQ(p.system, run(12));
    EXPECT_EQ(p.systemDetail, ProcessDetail::totals);
    // Serving the fleet keeps the plan out of the dormant state.
    EXPECT_EQ(plan(true, false, {S::fleetBroadcast}, MonitorIntervals{}, PowerBudget::lowPower), p);
}

TEST(MonitorPlan, TracerAlone) {
    const MonitorPlan p = plan(false, true, {S::tracer}, MonitorIntervals{}, PowerBudget::wall);
    EXPECT_EQ(p.system, run(3));
    EXPECT_EQ(p.systemDetail, ProcessDetail::full);
    EXPECT_EQ(p.network, run(5));
    EXPECT_EQ(p.diskIO, run(5));
    EXPECT_EQ(p.tracer, run(2));
    // The tracer does not demand packets, so they stay at the background rate.
    EXPECT_EQ(p.packets, run(15));
}

TEST(MonitorPlan, FixedAndDerivedRates) {
    MonitorIntervals iv;
    iv.network = 1;
    iv.sensor = 7;
    // Each surface is here for the fields it demands: aiUsage for apiFlow, overview for power,
    // streams for diskIO and displays. Dropping one would leave its field off the base rate.
    const MonitorPlan p = plan(false, true, {S::aiUsage, S::overview, S::streams}, iv, PowerBudget::wall);
    EXPECT_EQ(p.apiFlow, run(2));   // never faster than every 2 s
    EXPECT_EQ(p.power, run(7));     // the sensor interval
    EXPECT_EQ(p.diskIO, run(1));    // the network interval
    EXPECT_EQ(p.displays, run(10)); // fixed
}

TEST(MonitorPlan, NoScaledIntervalExceedsADay) {
    MonitorIntervals iv;
    iv.cpu = kMaxMonitorInterval;
    // The cap must come after the budget's scaling: the interval is already at the maximum, and ×4
    // would otherwise push it past.
    EXPECT_EQ(plan(true, false, {}, iv, PowerBudget::lowPower).system, run(kMaxMonitorInterval));
}

TEST(MonitorPlan, TextForm) {
    const MonitorPlan p = plan(false, true, {S::overview}, MonitorIntervals{}, PowerBudget::wall);
    // The full text is compared, so field order, type prefixes and the trailing ".0" on whole
    // seconds are all fixed by this test.
    EXPECT_EQ(p.description().toStdString(),
              "MonitorPlan(system: Kestrova.MonitorSchedule.running(3.0), systemDetail: Kestrova.ProcessDetail.full, "
              "network: Kestrova.MonitorSchedule.stopped, packets: Kestrova.MonitorSchedule.running(15.0), "
              "disk: Kestrova.MonitorSchedule.stopped, sensors: Kestrova.MonitorSchedule.stopped, "
              "power: Kestrova.MonitorSchedule.running(5.0), diskIO: Kestrova.MonitorSchedule.stopped, "
              "drives: Kestrova.MonitorSchedule.running(15.0), audio: Kestrova.MonitorSchedule.stopped, "
              "displays: Kestrova.MonitorSchedule.stopped, tokens: Kestrova.MonitorSchedule.running(60.0), "
              "tracer: Kestrova.MonitorSchedule.stopped, apiFlow: Kestrova.MonitorSchedule.stopped)");
    EXPECT_EQ(shortestDecimal(0.5), "0.5");
    // The sum is not exactly 0.3 as a double, so all 17 digits are needed to read the same value
    // back.
    EXPECT_EQ(shortestDecimal(0.1 + 0.2), "0.30000000000000004");
    EXPECT_EQ(shortestDecimal(86400), "86400.0");
}

TEST(MonitorIntervals, StoredValuesAreDefaultedFlooredAndCapped) {
    UserDefaults d(kestrova::test::tempRoot() + "/intervals.json");
    EXPECT_EQ(loadMonitorIntervals(d), MonitorIntervals{}); // 3/5/2/60/5/2/2/15

    // The member pointer names the one field a row checks, so a single loop serves every setting.
    struct Case {
        const char* key;
        QVariant stored;
        double MonitorIntervals::*field;
        double expected;
    };
    // Zero, negative, non-finite and non-numeric values fall back to the default, while a positive
    // value below the minimum is raised to it: 0.5 gives 1, but 0 gives 3. The minimum differs by
    // setting: 10 for disk, 5 for tokens. The text and bool rows matter because QVariant would
    // readily convert them to 7 and 1.
    const Case cases[] = {
        {"cpuRefreshInterval", 0.5, &MonitorIntervals::cpu, 1},
        {"cpuRefreshInterval", 0, &MonitorIntervals::cpu, 3},
        {"cpuRefreshInterval", -2, &MonitorIntervals::cpu, 3},
        {"cpuRefreshInterval", QStringLiteral("7"), &MonitorIntervals::cpu, 3}, // a text is no number
        {"cpuRefreshInterval", true, &MonitorIntervals::cpu, 3},
        {"cpuRefreshInterval", std::numeric_limits<double>::infinity(), &MonitorIntervals::cpu, 3},
        {"cpuRefreshInterval", std::numeric_limits<double>::quiet_NaN(), &MonitorIntervals::cpu, 3},
        {"cpuRefreshInterval", 1e12, &MonitorIntervals::cpu, kMaxMonitorInterval},
        {"networkRefreshInterval", 4, &MonitorIntervals::network, 4},
        {"diskRefreshInterval", 5, &MonitorIntervals::disk, 10},
        {"diskRefreshInterval", 15, &MonitorIntervals::disk, 15},
        {"tokenRefreshInterval", 2, &MonitorIntervals::token, 5},
        {"driveRefreshInterval", 0.2, &MonitorIntervals::drive, 1},
    };
    for (const Case& c : cases) {
        d.setValue(c.key, c.stored);
        EXPECT_EQ(loadMonitorIntervals(d).*c.field, c.expected) << c.key << " " << c.stored.toString().toStdString();
        // Clears the key so that no row leaves a stored value behind for the next.
        d.remove(c.key);
    }
}
