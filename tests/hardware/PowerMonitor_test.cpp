/*
 * Checks how PowerMonitor turns raw power and GPU readings into battery state, display text and a
 * bounded usage history. The UPower test serves fake objects on the session bus and reads them
 * back through the real UPowerPowerSupply, while the GPU test feeds in-process fakes. Both install
 * their ports before building the monitor. A change to a fake reaches the monitor through
 * sample(), which blocks until new values are published, so expectations must follow that call and
 * not the assignment.
 */
#include "core/Formatters.h"
#include "hardware/PowerMonitor.h"
#include "platform/Port.h"
#include "platform/fake/FakeGpuLoad.h"
#include "platform/fake/FakePowerSupply.h"
#include "platform/linux/UPowerPowerSupply.h"
#include "TestEnv.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace kestrova;
using hardware::PowerMonitor;

namespace {

// Stand-ins for upowerd's daemon object and its composite display device, served from a connection of
// their own on the test's private bus.
class FakeUPowerDevice : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.UPower.Device")
    Q_PROPERTY(uint Type MEMBER type)
    Q_PROPERTY(bool IsPresent MEMBER isPresent)
    Q_PROPERTY(double Percentage MEMBER percentage)
    Q_PROPERTY(uint State MEMBER state)
    Q_PROPERTY(qlonglong TimeToEmpty MEMBER timeToEmpty)
    Q_PROPERTY(qlonglong TimeToFull MEMBER timeToFull)
public:
    uint type = 2;
    bool isPresent = true;
    double percentage = 80.4;
    uint state = 1; // charging
    qlonglong timeToEmpty = 0;
    // Seconds, as UPower reports them: 7500 / 60 = 125 minutes, which the formatter prints as
    // 2:05.
    qlonglong timeToFull = 7500;
};

class FakeUPowerDaemon : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.UPower")
    Q_PROPERTY(bool OnBattery MEMBER onBattery)
public:
    bool onBattery = false;
};

struct FakeUPower {
    // Named, so it is a separate connection from QDBusConnection::sessionBus(), which the reader
    // uses. Calls between the two then really cross the bus.
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fake-upower");
    FakeUPowerDevice device;
    FakeUPowerDaemon daemon;
    FakeUPower() {
        // Both objects are exported before the service name is claimed, so a client that sees the
        // name also finds the objects behind it.
        bus.registerObject("/org/freedesktop/UPower", &daemon, QDBusConnection::ExportAllProperties);
        bus.registerObject("/org/freedesktop/UPower/devices/DisplayDevice", &device,
                           QDBusConnection::ExportAllProperties);
        bus.registerService("org.freedesktop.UPower");
    }
    ~FakeUPower() {
        bus.unregisterService("org.freedesktop.UPower");
        // Qt keeps named connections in a global table, so this entry must be removed for a later
        // FakeUPower to open a fresh one under the same name.
        QDBusConnection::disconnectFromBus("fake-upower");
    }
};

// One sample through the monitor: the readers run off the main thread while this one serves the stand-ins.
void sample(PowerMonitor& monitor) {
    // The spy exists before refresh(), so the signal cannot be missed. Its wait() runs the event
    // loop, without which the fake objects could not answer the reader's D-Bus calls.
    QSignalSpy spy(&monitor, &PowerMonitor::sampleChanged);
    monitor.refresh();
    ASSERT_TRUE(spy.wait(10000));
}

} // namespace

TEST(PowerMonitorUPower, DisplayDeviceGivesChargeStateAndTime) {
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "needs a session bus (dbus-run-session)";
    FakeUPower upower;
    platform::ScopedPort<platform::PowerSupply> supply(std::make_shared<platform::linux_::UPowerPowerSupply>(
        QDBusConnection::sessionBus(), test::fixture("power-laptop")));
    platform::ScopedPort<platform::GpuLoad> gpu(std::make_shared<platform::fake::FakeGpuLoad>());
    PowerMonitor monitor;

    sample(monitor);
    // Checked with ASSERT because the lines below dereference the optional.
    ASSERT_TRUE(monitor.battery());
    EXPECT_EQ(monitor.battery()->percent, 80);
    EXPECT_TRUE(monitor.battery()->isCharging);
    EXPECT_TRUE(monitor.battery()->isPluggedIn);
    EXPECT_EQ(monitor.battery()->minutesRemaining, 125);
    EXPECT_EQ(core::formatBatteryCharge(*monitor.battery()), "80% · 2:05 to full");
    // Health comes from the driver: the composite device has no cycle count.
    ASSERT_TRUE(monitor.batteryHealth());
    EXPECT_EQ(monitor.batteryHealth()->cycleCount, 312);

    upower.device.state = 2;
    upower.device.percentage = 50.5;
    upower.device.timeToEmpty = 0; // no estimate yet
    upower.daemon.onBattery = true;
    sample(monitor);
    // Percentages round to the nearest whole number: 50.5 gives 51, and 80.4 gave 80 above.
    EXPECT_EQ(monitor.battery()->percent, 51);
    EXPECT_FALSE(monitor.battery()->isPluggedIn);
    // Zero seconds means no estimate, so the optional is empty instead of holding 0 minutes, and
    // no time text is made.
    EXPECT_FALSE(monitor.battery()->minutesRemaining);
    EXPECT_EQ(monitor.battery()->timeRemainingText(), std::nullopt);

    // A desktop: UPower answers with a display device that is no battery, whatever sysfs holds.
    upower.device.type = 0;
    upower.device.isPresent = false;
    sample(monitor);
    EXPECT_FALSE(monitor.battery());
}

TEST(PowerMonitorGpu, HistoryKeepsSixtyPresentReadings) {
    auto gpu = std::make_shared<platform::fake::FakeGpuLoad>();
    auto supply = std::make_shared<platform::fake::FakePowerSupply>();
    platform::ScopedPort<platform::GpuLoad> gpuPort(gpu);
    platform::ScopedPort<platform::PowerSupply> supplyPort(supply);
    PowerMonitor monitor;
    // Feeds 0 to 60, one more than the history holds. The oldest value, 0, falls out and 1 becomes
    // the first.
    for (int i = 0; i < 61; ++i) {
        gpu->value = i;
        sample(monitor);
    }
    ASSERT_EQ(monitor.gpuHistory().size(), 60);
    EXPECT_EQ(monitor.gpuHistory().first(), 1.0);
    // Out of range on purpose: usage is capped at 100, and the capped value is what enters the
    // history.
    gpu->value = 130;
    sample(monitor);
    EXPECT_EQ(monitor.gpuUsage(), 100.0);
    // With no reading the current usage becomes empty, while the history still ends in the earlier
    // 100.
    gpu->value.reset();
    sample(monitor);
    EXPECT_FALSE(monitor.gpuUsage());
    EXPECT_EQ(monitor.gpuHistory().last(), 100.0); // an absent reading appends nothing
    EXPECT_FALSE(monitor.battery());
    EXPECT_FALSE(monitor.gpuUsageVariant().isValid());
}

#include "PowerMonitor_test.moc"
