/*
 * Checks the floating monitor at two levels. The figure functions turn a FloatingMonitorInputs, a
 * battery or a drive into tiles, symbols and texts, and are tested with values on both sides of
 * their thresholds. The model is then driven through a settings store of its own, with counters
 * behind the shared FloatingPanelHooks showing what reaches the shell. Those hooks outlive a test,
 * so the model test empties them at its end.
 */
#include "menubar/FloatingMonitorFigures.h"
#include "menubar/FloatingMonitorModel.h"
#include "menubar/FloatingPanelHooks.h"

#include "core/UserDefaults.h"
#include "TestEnv.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <limits>

using namespace kestrova;
using namespace kestrova::menubar;

namespace {

// Comparing the titles as one list checks presence, absence and order of the tiles together.
QStringList titles(const QList<MicroTileValues>& tiles) {
    QStringList out;
    for (const auto& t : tiles) out.append(t.title);
    return out;
}

// Returns the first tile with that title, or null when there is none. The pointer goes into the
// caller's list, so it must be looked up again after the list is reassigned.
const MicroTileValues* tileNamed(const QList<MicroTileValues>& tiles, const QString& title) {
    for (const auto& t : tiles)
        if (t.title == title) return &t;
    return nullptr;
}

// The one name fills both bsdName and name, so a test can tell drives apart by either.
disks::Drive drive(const QString& name, bool internal, bool removable, QList<disks::DriveVolume> volumes = {}) {
    disks::Drive d;
    d.bsdName = name;
    d.name = name;
    d.isInternal = internal;
    d.isRemovable = removable;
    d.volumes = std::move(volumes);
    return d;
}

} // namespace

TEST(FloatingMonitorFigures, HeaderVerdictAndReadoutThresholds) {
    // Verdict and tint share only the bound at 85: the tint also turns at 60, the verdict at 40.
    // So 59.9 is still charging the cores but already blue. NaN compares false with any bound, and
    // the two functions end differently for it: at rest, yet red.
    const struct { double cpu; const char* verdict; const char* tint; } cases[] = {
        {85, "Cores under heavy charge", "red"}, {84.9, "Load charging the cores", "yellow"},
        {60, "Load charging the cores", "yellow"}, {59.9, "Load charging the cores", "blue"},
        {40, "Load charging the cores", "blue"}, {39.9, "Cores at rest", "blue"},
        {std::numeric_limits<double>::quiet_NaN(), "Cores at rest", "red"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(floatingVerdict(c.cpu), QString::fromUtf8(c.verdict)) << c.cpu;
        // Passing through QVariant gives the tint as text, which lets the table hold plain words.
        EXPECT_EQ(QVariant::fromValue(readoutTint(c.cpu)).toString(), QString::fromUtf8(c.tint)) << c.cpu;
    }
}

TEST(FloatingMonitorFigures, LayoutThresholds) {
    // Each pair sits on a bound and 0.1 beside it. The widths 470 and 260 already belong to the
    // roomier layout, 420 is not yet compact, but 300 is still too small for the busiest list.
    EXPECT_TRUE(floatingFooterShowsTexts(470));
    EXPECT_FALSE(floatingFooterShowsTexts(469.9));
    EXPECT_FALSE(floatingBenchmarkCompact(420));
    EXPECT_TRUE(floatingBenchmarkCompact(419.9));
    EXPECT_EQ(floatingColumnCount(260), 2);
    EXPECT_EQ(floatingColumnCount(259.9), 1);
    EXPECT_FALSE(floatingBusiestMayShow(300));
    EXPECT_TRUE(floatingBusiestMayShow(300.1));
}

TEST(FloatingMonitorFigures, TileListFollowsTheData) {
    FloatingMonitorInputs in;
    in.snapshot.totalCPU = 31.24;
    const QStringList fixed{"CPU", "Memory", "Disk", "Down", "Up", "Packets"};
    // Zero totals read 0 % with no division; no swap, GPU, battery or tokens: the six fixed tiles.
    auto tiles = floatingTiles(in);
    EXPECT_EQ(titles(tiles), fixed);
    EXPECT_EQ(tileNamed(tiles, "CPU")->value, "31.2%");
    EXPECT_EQ(tileNamed(tiles, "Memory")->value, "0.0%");
    EXPECT_EQ(tileNamed(tiles, "Memory")->fraction, 0.0);
    EXPECT_EQ(tileNamed(tiles, "Disk")->fraction, 0.0);
    // A rate has no total to be measured against, so the fraction is absent rather than 0.
    EXPECT_FALSE(tileNamed(tiles, "Down")->fraction.has_value());

    // Swap in use without a total: the tile with fraction 0; the GPU follows it, then the battery.
    in.snapshot.swapUsedBytes = 5'000'000;
    in.gpuUsage = 12.0;
    in.battery = core::BatteryStatus{};
    in.battery->percent = 19;
    in.todayTokens = 1;
    in.todayCost = 0.25;
    // Zero recent turns must leave the badge out, not show "0".
    in.recentTurns = 0;
    tiles = floatingTiles(in);
    EXPECT_EQ(titles(tiles), fixed + QStringList({"Swap", "GPU", "Battery", "AI Today"}));
    EXPECT_EQ(tileNamed(tiles, "Swap")->fraction, 0.0);
    EXPECT_EQ(tileNamed(tiles, "Swap")->value, "5 MB");
    EXPECT_FALSE(tileNamed(tiles, "AI Today")->badge.has_value());
    EXPECT_FALSE(tileNamed(tiles, "Battery")->redline.has_value());

    // No swap: the GPU follows Packets directly; tokens 0 with a cost: no AI tile; 3 recent turns badge "3".
    in.snapshot.swapUsedBytes = 0;
    in.battery.reset();
    in.todayTokens = 0;
    EXPECT_EQ(titles(floatingTiles(in)), fixed + QStringList({"GPU"}));
    in.todayTokens = 10;
    in.recentTurns = 3;
    tiles = floatingTiles(in);
    EXPECT_EQ(tileNamed(tiles, "AI Today")->badge, QString("3"));
    // The badge is appended after a comma for the spoken text; without one the value stands alone.
    EXPECT_EQ(microTileSpokenValue("$0.25", QString("3")), "$0.25, 3");
    EXPECT_EQ(microTileSpokenValue("$0.25", std::nullopt), "$0.25");

    // Memory over its total is capped at 1.
    in.snapshot.usedMemoryBytes = 3;
    in.snapshot.totalMemoryBytes = 2;
    // 3 used of 2 would be 1.5 without the cap.
    EXPECT_EQ(memoryFraction(in.snapshot), 1.0);
}

TEST(FloatingMonitorFigures, BatteryAppearance) {
    // Power state is decided before the charge level: 5 % while charging is green with the bolt,
    // not red. Plugged in without charging gives the plug. On battery alone, 19 is red, 20 to 59
    // takes the middle icon and 60 starts the full one.
    const struct { int percent; bool charging, plugged; const char* icon; const char* tint; } cases[] = {
        {19, false, false, "battery.25percent", "red"},   {20, false, false, "battery.50percent", "teal"},
        {59, false, false, "battery.50percent", "teal"},  {60, false, false, "battery.100percent", "teal"},
        {5, true, true, "battery.100percent.bolt", "green"}, {80, false, true, "powerplug", "green"},
    };
    for (const auto& c : cases) {
        core::BatteryStatus b;
        b.percent = c.percent;
        b.isCharging = c.charging;
        b.isPluggedIn = c.plugged;
        EXPECT_EQ(batteryAppearance(b).icon, QString::fromUtf8(c.icon)) << c.percent;
        EXPECT_EQ(QVariant::fromValue(batteryAppearance(b).tint).toString(), QString::fromUtf8(c.tint)) << c.percent;
    }
}

TEST(FloatingMonitorFigures, DrivesAndBusiest) {
    // The 12,300,000,000 bytes are what the line shows as "12.3 GB free".
    const disks::DriveVolume data{"Data", "/media/data", 100, 12'300'000'000, {}};
    EXPECT_EQ(volumeLine(drive("sdb", false, true)), "No mounted volume");
    EXPECT_EQ(volumeLine(drive("sdb", false, true, {data})), "Data · 12.3 GB free");
    // The first volume is named and the other two are counted as "+2". The free space stays 12.3
    // GB and is not summed to 36.9.
    EXPECT_EQ(volumeLine(drive("sdb", false, true, {data, data, data})), "Data +2 · 12.3 GB free");
    // Only the external removable drive gets the minus badge; a fixed external one looks like an
    // internal one.
    EXPECT_EQ(driveSymbol(drive("sdb", false, true)), "externaldrive.badge.minus");
    EXPECT_EQ(driveSymbol(drive("sdc", false, false)), "externaldrive.fill");
    EXPECT_EQ(driveSymbol(drive("nvme0n1", true, false)), "externaldrive.fill");

    // Only internal drives: nothing; an external drive shows whether removable or not, in order.
    const auto external = externalDrives({drive("nvme0n1", true, false), drive("sdc", false, false),
                                          drive("sdb", false, true)});
    ASSERT_EQ(external.size(), 2);
    EXPECT_EQ(external[0].bsdName, "sdc");
    EXPECT_TRUE(externalDrives({drive("nvme0n1", true, false)}).isEmpty());

    FloatingMonitorInputs in;
    // Six samples against a limit of four. The list shows without showProcesses being set, so that
    // flag starts out true.
    for (int i = 0; i < 6; ++i) in.busiest.append(core::ProcessSample{});
    EXPECT_EQ(shownBusiest(in).size(), 4);
    in.showProcesses = false;
    EXPECT_TRUE(shownBusiest(in).isEmpty());
}

TEST(FloatingMonitorModel, SettingsFallBackClampAndReachTheShell) {
    // A store of its own in the temporary folder, so the defaults checked first are not those of
    // another test.
    core::UserDefaults defaults(test::tempRoot() + "/floating-model.json");
    int demandsOn = 0, demandsOff = 0, levels = 0, grounds = 0, hides = 0;
    // This is a reference to the shared object, so the assignments below are what the model calls.
    // The lambdas hold references to this test's counters.
    FloatingPanelHooks& hooks = FloatingPanelHooks::shared();
    hooks.setDemand = [&](bool on) { on ? ++demandsOn : ++demandsOff; };
    hooks.applyFloatingLevel = [&] { ++levels; };
    hooks.applyFloatingGround = [&] { ++grounds; };
    FloatingMonitorModel model(defaults, nullptr);

    // A fresh install: monitor page, on top, processes on, ground 0.88.
    EXPECT_FALSE(model.isBenchmarkPage());
    EXPECT_TRUE(model.alwaysOnTop());
    EXPECT_TRUE(model.showProcesses());
    EXPECT_DOUBLE_EQ(model.groundOpacity(), 0.88);
    // Completing the component on the monitor page asks for the demand, once.
    model.componentComplete();
    EXPECT_EQ(demandsOn, 1);

    // Wrong case or another type is the monitor page, the stored string untouched; "benchmark" withdraws.
    defaults.setValue("floatingPage", "Monitor");
    EXPECT_FALSE(model.isBenchmarkPage());
    EXPECT_EQ(model.title(), "Kestrova");
    EXPECT_EQ(defaults.stringValue("floatingPage"), QString("Monitor"));
    model.setPageRaw("benchmark");
    EXPECT_TRUE(model.isBenchmarkPage());
    EXPECT_EQ(model.title(), "Benchmark");
    EXPECT_EQ(demandsOff, 1);
    // A number under the page key takes the model off the benchmark page, just as an unknown
    // string would.
    defaults.setValue("floatingPage", 7);
    EXPECT_FALSE(model.isBenchmarkPage());

    // The slider's writes are clamped; a stored text reads 0.88; each change re-applies the ground.
    model.setGroundOpacity(0.2);
    EXPECT_EQ(defaults.doubleValue("floatingGroundOpacity"), 0.35);
    EXPECT_EQ(model.sliderOpacityText(), "35%");
    defaults.setValue("floatingGroundOpacity", "lots");
    EXPECT_DOUBLE_EQ(model.groundOpacity(), 0.88);
    // Two changes were made: the slider's write, stored as 0.35, and the text written straight
    // into the store. The second shows that the model also follows writes it did not make.
    EXPECT_EQ(grounds, 2);
    model.setReduceTransparency(true);
    // Reduced transparency overrides the effective value only; the stored setting is left for when
    // it is turned off.
    EXPECT_DOUBLE_EQ(model.effectiveGroundOpacity(), 1.0);
    EXPECT_EQ(model.effectiveOpacityText(), "100%");

    model.setAlwaysOnTop(false);
    EXPECT_EQ(levels, 1);
    EXPECT_FALSE(model.alwaysOnTop());

    // Close with no hook does nothing; with one it is called once.
    model.close();
    hooks.hideFloating = [&] { ++hides; };
    model.close();
    EXPECT_EQ(hides, 1);
    // Drops the lambdas before the counters they refer to go out of scope; the model, destroyed
    // after this line, finds empty hooks as well.
    hooks = FloatingPanelHooks{};
}
