/*
 * Checks how sensor readings are named, filtered, merged and published. Most tests call the static
 * SensorsMonitor::poll() with a controller transport and a chip source, and inspect the returned
 * Poll directly, with no event loop or signals. The sources are in-memory fakes or the real Linux
 * readers pointed at fixture trees. The refresh test instead runs a live monitor whose scan is
 * held by semaphores, which makes the overlap of a running poll with refresh() and stop()
 * repeatable.
 */
#include "hardware/SensorNaming.h"
#include "hardware/SensorsMonitor.h"
#include "platform/Port.h"
#include "platform/fake/FakeSensorSource.h"
#include "platform/fake/FakeSmcTransport.h"
#include "platform/linux/ApplesmcTransport.h"
#include "platform/linux/HwmonSensorSource.h"
#include "TestEnv.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace kestrova;
using hardware::SensorsMonitor;
using platform::fake::FakeSensorSource;
using platform::fake::FakeSmcTransport;

namespace {

// Passes on the float's four bytes in host order, the form in which the tests supply "flt "
// values.
QByteArray flt(float v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); }

// Describes a machine without a controller: opening reports it as not present, with code 0. A
// controller that exists but refuses has true and an error code instead, and poll() words its
// message differently for the two.
FakeSmcTransport noController() {
    FakeSmcTransport smc;
    smc.opened = {false, 0};
    return smc;
}

// Keeps the order of the readings, so comparisons against it check sorting as well as content.
QStringList ids(const QList<core::SensorReading>& readings) {
    QStringList out;
    for (const auto& r : readings) out << r.id;
    return out;
}

// Leaves the controller out, so whatever the result holds comes from the fixture tree alone.
SensorsMonitor::Poll pollFixture(const QString& name) {
    FakeSmcTransport smc = noController();
    platform::linux_::HwmonSensorSource chips(test::fixture(name));
    return SensorsMonitor::poll(smc, chips);
}

} // namespace

TEST(SensorNaming, GroupsAndNumberedTitles) {
    // Numbers are given per title and in input order: the two Tp keys share a title and become 1
    // and 2, while titles that occur once stay bare.
    EXPECT_EQ(hardware::sensorTitles({"Tp01", "Tp05", "TC0P", "TB0T"}),
              (QStringList{"CPU performance cores 1", "CPU performance cores 2", "CPU", "Battery"}));
    // No group: the key itself, numbered like any other name when it repeats; case matters.
    EXPECT_EQ(hardware::sensorTitles({"Xy12", "T", "tc0p", "Xy12"}), (QStringList{"Xy12 1", "T", "tc0p", "Xy12 2"}));
    EXPECT_FALSE(hardware::sensorGroupName("T"));
    // Pseudo-keys group as the controller's keys do.
    using hardware::sensorPseudoKey;
    // A chip with a known group gets a prefix that sorts it with the controller's keys, here TC. A
    // chip without one, such as it8792 below, is just chip:input.
    EXPECT_EQ(sensorPseudoKey("coretemp", "temp1"), "TC:coretemp:temp1");
    // Numbering runs across chips, so coretemp and k10temp become CPU 1 and CPU 2. The suffix in
    // nvme#2 marks a second chip of that name and does not hinder the grouping.
    EXPECT_EQ(hardware::sensorTitles({sensorPseudoKey("coretemp", "temp1"), sensorPseudoKey("k10temp", "temp3"),
                                      sensorPseudoKey("nvme", "temp1"), sensorPseudoKey("nvme#2", "temp1"),
                                      sensorPseudoKey("BAT0", "temp1"), sensorPseudoKey("iwlwifi_1", "temp1"),
                                      sensorPseudoKey("acpitz", "temp1"), sensorPseudoKey("pch_cannonlake", "temp1"),
                                      sensorPseudoKey("amdgpu", "temp1"), sensorPseudoKey("it8792", "temp1")}),
              (QStringList{"CPU 1", "CPU 2", "Storage 1", "Storage 2", "Battery", "Wi-Fi", "Enclosure", "Logic board",
                           "GPU", "it8792:temp1"}));
}

TEST(SensorsMonitorPoll, ControllerKeysAreKeptOnlyWhenPlausible) {
    FakeSmcTransport smc;
    smc.set("FNum", "ui8 ", QByteArray(1, '\0')); // a fanless controller
    // The accepted range excludes both ends: 199.9 stays, while 200.0, 0.0 and the negative value
    // below are dropped.
    smc.set("Tp01", "flt ", flt(199.9f));
    smc.set("Tp05", "flt ", flt(200.0f));
    smc.set("TC0C", "flt ", flt(0.0f));
    smc.set("TC0P", "flt ", flt(-4.0f));
    // Dropped for its type and not its value, since sp78 is not decoded for temperatures.
    smc.set("TC0D", "sp78", QByteArray(2, '\x30'));
    // One unsigned byte: 0x1e is 30, which is in range, so integer keys count as temperatures too.
    smc.set("TB0T", "ui8 ", QByteArray(1, '\x1e'));
    // NaN must be rejected as well, although it compares false against either limit.
    smc.set("Tg05", "flt ", flt(std::numeric_limits<float>::quiet_NaN()));
    smc.set("TL0P", "flt ", flt(40.0f));
    // The value itself, 40, is plausible, so the failed read is the only reason for the key's
    // absence from the result.
    smc.keys["TL0P"].readCode = -5; // a failed call leaves only that key out
    FakeSensorSource chips;
    const auto poll = SensorsMonitor::poll(smc, chips);
    EXPECT_TRUE(poll.fans.isEmpty());
    EXPECT_EQ(ids(poll.temperatures), (QStringList{"Tp01", "TB0T"}));
    EXPECT_FLOAT_EQ(poll.temperatures[0].value, 199.9f);
    EXPECT_EQ(poll.temperatures[1].name, "TB0T");
    EXPECT_EQ(poll.temperatures[1].unit, "\u00B0C");
    EXPECT_FALSE(poll.message); // zero fans is no failure
    // One poll opens the controller once and closes it once, even when a key read fails on the
    // way.
    EXPECT_EQ(smc.opens, 1);
    EXPECT_EQ(smc.closes, 1);
}

TEST(SensorsMonitorPoll, ControllerAndChipsTogether) {
    FakeSmcTransport smc;
    smc.set("FNum", "ui8 ", QByteArray(1, '\x01'));
    // fpe2 is big-endian with two fraction bits, so the raw number is divided by 4: 0x1ce8 is
    // 7400, giving 1850 RPM. Likewise 0x12c0 gives 1200 and 0x5dc0 gives 6000.
    smc.set("F0Ac", "fpe2", QByteArray("\x1c\xe8", 2));
    smc.set("F0Mn", "fpe2", QByteArray("\x12\xc0", 2));
    smc.set("F0Mx", "fpe2", QByteArray("\x5d\xc0", 2));
    FakeSensorSource chips;
    chips.result.anySource = true;
    chips.result.temperatures = {{"applesmc", "temp1", "TC0P", 50.0}, {"coretemp", "temp1", "Core 0", 48.0}};
    chips.result.fans = {{"applesmc", "fan1", 1850.0, 1200.0, 6000.0}, {"thinkpad", "fan1", 2100.0, {}, {}}};
    const auto poll = SensorsMonitor::poll(smc, chips);
    // The controller's own fan is not listed twice; its chip temperatures stay, as no key decoded.
    ASSERT_EQ(poll.fans.size(), 2);
    EXPECT_EQ(poll.fans[0], (core::FanReading{0, 1850.0, 1200.0, 6000.0}));
    // Ids are positions in the merged list, not the chip's own numbers: thinkpad's fan1 follows
    // the controller's fan 0 and becomes 1. Limits the chip lacks stay empty.
    EXPECT_EQ(poll.fans[1], (core::FanReading{1, 2100.0, std::nullopt, std::nullopt}));
    EXPECT_EQ(ids(poll.temperatures), (QStringList{"applesmc:temp1", "TC:coretemp:temp1"}));
    // The chip's label becomes the name, while the id keeps the pseudo-key.
    EXPECT_EQ(poll.temperatures[1].name, "Core 0");
}

TEST(SensorsMonitorPoll, MessageOnlyWhenNoSourceExists) {
    FakeSensorSource none;
    FakeSmcTransport missing = noController();
    EXPECT_EQ(SensorsMonitor::poll(missing, none).message, "No hardware sensors were found.");
    FakeSmcTransport refused;
    refused.opened = {true, -13};
    // The driver's error code is shown only because no other source exists; the same refusal
    // below, with chips present, gives no message.
    EXPECT_EQ(SensorsMonitor::poll(refused, none).message, "Failed to open AppleSMC connection: code -13.");
    FakeSensorSource present;
    present.result.anySource = true; // chips that gave nothing readable still exist
    EXPECT_FALSE(SensorsMonitor::poll(refused, present).message);
    EXPECT_FALSE(SensorsMonitor::poll(missing, present).message);
}

TEST(SensorsMonitorPoll, FixtureTrees) {
    const auto desktop = pollFixture("hwmon-desktop");
    // 199.9 kept, 200 and 0 dropped; garbage, empty and unreadable inputs left out; the board chip's
    // markup label stays text for the view to show plainly.
    EXPECT_EQ(ids(desktop.temperatures), (QStringList{"TC:coretemp:temp1", "TC:coretemp:temp2", "TH:nvme:temp1",
                                                      "TG:amdgpu:temp1", "it8792:temp1", "nct6798:temp3"}));
    EXPECT_DOUBLE_EQ(desktop.temperatures[1].value, 199.9);
    EXPECT_EQ(desktop.temperatures[0].name, "Package id 0");
    // Here the name is the pseudo-key itself, as with TB0T in the controller test.
    EXPECT_EQ(desktop.temperatures[4].name, "it8792:temp1");
    EXPECT_EQ(desktop.temperatures[5].name, "<b>VRM</b> <img src=\"http://x/y.png\">");
    ASSERT_EQ(desktop.fans.size(), 3);
    // A minimum of 0.0 is a real limit and is kept apart from an absent one, which is nullopt.
    EXPECT_EQ(desktop.fans[0], (core::FanReading{0, 1843.0, 0.0, 3300.0}));
    // A fan without a speed still takes its place in the list, so the next one has id 2.
    EXPECT_EQ(desktop.fans[1], (core::FanReading{1, std::nullopt, std::nullopt, std::nullopt}));
    EXPECT_EQ(desktop.fans[2], (core::FanReading{2, 912.0, std::nullopt, std::nullopt}));
    EXPECT_FALSE(desktop.message);

    const auto laptop = pollFixture("hwmon-laptop");
    EXPECT_TRUE(laptop.fans.isEmpty());
    EXPECT_EQ(laptop.temperatures.size(), 11);
    EXPECT_FALSE(laptop.message);

    const auto thermal = pollFixture("thermal-only");
    // For thermal zones the zone type stands where the chip name would, and it is grouped by the
    // same rules.
    EXPECT_EQ(ids(thermal.temperatures), (QStringList{"TC:x86_pkg_temp:zone0", "Ts:acpitz:zone1"}));

    const auto empty = pollFixture("hwmon-empty");
    EXPECT_TRUE(empty.temperatures.isEmpty());
    EXPECT_TRUE(empty.fans.isEmpty());
    EXPECT_EQ(empty.message, "No hardware sensors were found.");
}

namespace {

// A chip set whose scan waits until the test lets it go.
class HeldSource final : public platform::SensorSource {
public:
    platform::SensorScan scan() override {
        // Tells the test that the poll has reached this point; the scan then blocks until the test
        // releases the gate. Each scan uses up one permit of each semaphore.
        entered.release();
        gate.acquire();
        ++scans;
        return result;
    }
    QSemaphore entered, gate;
    // Atomic because the scan and the test's check may run on different threads. The plain result
    // below has no such protection, so the test changes it only between polls.
    std::atomic<int> scans{0};
    platform::SensorScan result;
};

} // namespace

TEST(SensorsMonitorRefresh, PublishesInOrderAndDropsTicksWhilePolling) {
    auto chips = std::make_shared<HeldSource>();
    chips->result.anySource = true;
    chips->result.temperatures = {{"coretemp", "temp1", {}, 55.0}};
    chips->result.fans = {{"thinkpad", "fan1", 2000.0, {}, {}}};
    auto smc = std::make_shared<FakeSmcTransport>(noController());
    platform::ScopedPort<platform::SensorSource> chipPort(chips);
    platform::ScopedPort<platform::SmcTransport> smcPort(smc);

    SensorsMonitor monitor;
    // One list shared by all the handlers records the order across different signals, which
    // separate spies could not show.
    QStringList order;
    QObject::connect(&monitor, &SensorsMonitor::fansChanged, [&] { order << "fans"; });
    QObject::connect(&monitor, &SensorsMonitor::temperaturesChanged, [&] { order << "temperatures"; });
    QObject::connect(&monitor, &SensorsMonitor::lastErrorChanged, [&] { order << "lastError"; });
    QObject::connect(&monitor, &SensorsMonitor::isLoadingChanged, [&] { order << (monitor.isLoading() ? "loading" : "done"); });
    QSignalSpy finished(&monitor, &SensorsMonitor::pollFinished);

    monitor.start(60);
    // Waits until the scan is blocked inside the source, so the refresh() and stop() below
    // certainly meet a running poll.
    ASSERT_TRUE(chips->entered.tryAcquire(1, 5000));
    EXPECT_TRUE(monitor.isLoading());
    monitor.refresh(); // dropped, not queued
    monitor.stop();    // the running poll still publishes
    chips->gate.release();
    ASSERT_TRUE(finished.wait(5000));
    // No "lastError" entry: the message was empty before and stays empty, so its signal is not
    // sent. Loading ends after both lists are published.
    EXPECT_EQ(order, (QStringList{"loading", "fans", "temperatures", "done"}));
    // A queued refresh would have led to a second scan.
    EXPECT_EQ(chips->scans.load(), 1);
    EXPECT_FALSE(monitor.isRunning());
    ASSERT_EQ(monitor.temperatures().size(), 1);
    EXPECT_EQ(monitor.temperaturesList().first().value<core::SensorReading>().id, "TC:coretemp:temp1");
    EXPECT_EQ(monitor.fans().first().actualRPM, 2000.0);

    // The sensors go away: the lists empty and the message appears; values then survive a stop.
    chips->result = {};
    // Released in advance, so the coming scan passes the gate without waiting. The result was
    // replaced first, while no poll was running.
    chips->gate.release();
    monitor.refresh();
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_TRUE(monitor.temperatures().isEmpty());
    EXPECT_EQ(monitor.lastErrorText(), "No hardware sensors were found.");
    // The explicit refresh() still polls after stop(), which ends the periodic polling but does
    // not disable the monitor.
    EXPECT_EQ(chips->scans.load(), 2);
}

namespace {

// The applesmc fixture keeps each key's files in index/<n>/ (see the transport's own test).
class FixtureApplesmc final : public platform::linux_::ApplesmcTransport {
public:
    using ApplesmcTransport::ApplesmcTransport;

protected:
    bool selectIndex(int index) override {
        // Points the transport at the fixture directory of that index, so its later reads take the
        // key's files from there.
        selected_ = device() + "/index/" + std::to_string(index);
        return true;
    }
};

} // namespace

TEST(SensorsMonitorPoll, ApplesmcDriverThroughTheClient) {
    FixtureApplesmc smc(test::fixture("applesmc"));
    FakeSensorSource chips;
    const auto poll = SensorsMonitor::poll(smc, chips);
    ASSERT_EQ(poll.fans.size(), 1);
    EXPECT_EQ(poll.fans[0], (core::FanReading{0, 1850.0, 1200.0, 6000.0}));
    // TC0P is signed fixed point, which is not decoded.
    EXPECT_EQ(ids(poll.temperatures), (QStringList{"TB0T"}));
    // The fraction survives: 35.5 comes through the driver files and the client without being
    // rounded.
    EXPECT_DOUBLE_EQ(poll.temperatures[0].value, 35.5);
    EXPECT_FALSE(poll.message);
}
