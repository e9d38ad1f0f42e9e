/*
 * Checks how sensor readings and facts about this computer become one fleet record. The first test
 * covers the reduction of many temperatures or fans to a single figure. The second composes a
 * record three times: from almost empty readings, from full ones, and with the computer's name and
 * the application version gone. The fake host and clock are installed before the first compose,
 * which takes name, uptime and time through them.
 */
#include "fleet/FleetSnapshotBuilder.h"

#include "fleet/FleetBroadcaster.h"
#include "platform/Port.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeHostInfo.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <limits>

using kestrova::core::FanReading;
using kestrova::core::SensorReading;
using kestrova::fleet::FleetBroadcaster;
using kestrova::fleet::FleetSnapshotBuilder;
using kestrova::platform::Clock;
using kestrova::platform::HostInfo;
using kestrova::platform::ScopedPort;
using kestrova::platform::fake::FakeClock;
using kestrova::platform::fake::FakeHostInfo;

namespace {

SensorReading temperature(double value) { return {"t", "T", value, "°C"}; }
// An empty rpm stands for a fan without a reading, which is not the same as one standing still at
// 0.
FanReading fan(std::optional<double> rpm) {
    FanReading f;
    f.actualRPM = rpm;
    return f;
}

} // namespace

TEST(FleetSnapshotBuilder, HottestAndFastestSkipReadingsWithoutAFiniteValue) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The highest value sits in the middle, so returning the first or the last would fail.
    EXPECT_EQ(FleetSnapshotBuilder::hottest({temperature(41.5), temperature(63.25), temperature(58)}), 63.25);
    // Every ordered comparison with NaN is false, so a running maximum that began with it would
    // never give way to 40.
    EXPECT_EQ(FleetSnapshotBuilder::hottest({temperature(nan), temperature(40)}), 40.0);
    EXPECT_EQ(FleetSnapshotBuilder::hottest({temperature(inf)}), std::nullopt);
    EXPECT_EQ(FleetSnapshotBuilder::hottest({}), std::nullopt);

    // The fraction is cut off, not rounded: 1234.9 gives 1234.
    EXPECT_EQ(FleetSnapshotBuilder::fastestFan({fan(1234.9), fan(980)}), 1234);
    EXPECT_EQ(FleetSnapshotBuilder::fastestFan({fan(std::nullopt), fan(std::nullopt)}), std::nullopt);
    // 1e30 and 9.3e18 are finite but lie above the largest signed 64-bit integer, about 9.22e18,
    // where a conversion has no defined result. They are skipped like NaN and infinity, which
    // leaves 700.2 and so 700.
    EXPECT_EQ(FleetSnapshotBuilder::fastestFan({fan(nan), fan(inf), fan(1e30), fan(9.3e18), fan(700.2)}), 700);
    EXPECT_EQ(FleetSnapshotBuilder::fastestFan({}), std::nullopt);
}

TEST(FleetSnapshotBuilder, FillsTheRecordFromTheReadingsAndThisComputer) {
    auto host = std::make_shared<FakeHostInfo>();
    ScopedPort<HostInfo> scopedHost(host);
    auto clock = std::make_shared<FakeClock>(QDateTime(QDate(2026, 3, 1), QTime(8, 0, 5, 900), Qt::UTC));
    ScopedPort<Clock> scopedClock(clock);
    host->name = "Workbench";
    host->uptime = 3600.5;
    QCoreApplication::setApplicationVersion("2.1.0");

    FleetSnapshotBuilder::Readings before; // nothing sampled yet
    before.processCount = 12;
    auto s = FleetSnapshotBuilder::compose(before);
    EXPECT_EQ(s.version, 1);
    EXPECT_EQ(s.machineID, FleetBroadcaster::hostIdentity());
    EXPECT_EQ(s.name, "Workbench");
    EXPECT_EQ(s.osVersion, "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(s.appVersion, "2.1.0");
    EXPECT_EQ(s.uptimeSeconds, 3600.5);
    EXPECT_EQ(s.cpuPercent, 0);
    EXPECT_EQ(s.memoryUsedBytes, 0u);
    // Without a sample the pressure level is 1, while the processor and memory figures are 0.
    EXPECT_EQ(s.memoryPressureLevel, 1);
    // Each operand asks whether a value is present, not what it is: an isCharging that held false
    // would fail here too. A missing sensor or battery must stay absent and not turn into a zero.
    EXPECT_FALSE(s.batteryPercent || s.isCharging || s.cpuTemperatureCelsius || s.fanRPM);
    EXPECT_EQ(s.processCount, 12);
    // The clock's time is passed on as it stands; cutting it to whole seconds is left to the JSON
    // encoder.
    EXPECT_EQ(s.capturedAt, clock->now());

    FleetSnapshotBuilder::Readings r;
    r.system.totalCPU = 37.5;
    r.system.usedMemoryBytes = 8;
    r.system.totalMemoryBytes = 16;
    r.system.pressureLevel = 4;
    r.system.swapUsedBytes = 2;
    r.system.diskUsedBytes = 100;
    r.system.diskTotalBytes = 200;
    r.rateIn = 1500;
    r.rateOut = 20;
    r.temperatures = {temperature(55)};
    r.fans = {fan(2100.7)};
    // The optional needs a status before its fields can be set through the arrow.
    r.battery = kestrova::core::BatteryStatus{};
    r.battery->percent = 81;
    r.battery->isCharging = true;
    host->name = "Renamed"; // read at every build
    s = FleetSnapshotBuilder::compose(r);
    EXPECT_EQ(s.name, "Renamed");
    EXPECT_EQ(s.cpuPercent, 37.5);
    EXPECT_EQ(s.memoryUsedBytes, 8u);
    EXPECT_EQ(s.memoryTotalBytes, 16u);
    EXPECT_EQ(s.memoryPressureLevel, 4);
    EXPECT_EQ(s.swapUsedBytes, 2u);
    EXPECT_EQ(s.diskUsedBytes, 100u);
    EXPECT_EQ(s.diskTotalBytes, 200u);
    EXPECT_EQ(s.networkInBytesPerSecond, 1500);
    EXPECT_EQ(s.networkOutBytesPerSecond, 20);
    EXPECT_EQ(s.cpuTemperatureCelsius, 55.0);
    EXPECT_EQ(s.fanRPM, 2100);
    EXPECT_EQ(s.batteryPercent, 81);
    EXPECT_EQ(s.isCharging, true);

    // With no host name and an empty version, compose fills in fixed texts so that neither string
    // of the record is blank.
    host->name.reset();
    QCoreApplication::setApplicationVersion(QString());
    s = FleetSnapshotBuilder::compose(r);
    EXPECT_EQ(s.name, "Computer");
    EXPECT_EQ(s.appVersion, "?");
}
