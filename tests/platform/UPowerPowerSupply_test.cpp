#include "platform/linux/UPowerPowerSupply.h"

#include "TestEnv.h"

#include <QDBusConnection>
#include <gtest/gtest.h>

using namespace kestrova;

TEST(PowerSupplySysfs, FallbackReadsTheSystemBatteryAndSkipsPeripherals) {
    // No bus at all, so no UPower (the shared test bus may hold another test's stand-in): the reader
    // falls back to the fixture tree.
    platform::linux_::UPowerPowerSupply laptop(QDBusConnection(QStringLiteral("kestrova-no-bus")),
                                               test::fixture("power-laptop"));
    const auto battery = laptop.battery();
    ASSERT_TRUE(battery);
    EXPECT_EQ(*battery, (platform::BatteryReading{47, false, false, 120}));
    EXPECT_EQ(laptop.health(), (platform::BatteryHealthReading{312, 50000000, 42000000}));

    platform::linux_::SysfsPowerSupply desktop(test::fixture("power-desktop"));
    EXPECT_FALSE(desktop.battery()); // the mouse's battery is not the computer's
    EXPECT_FALSE(desktop.health());
    EXPECT_FALSE(platform::linux_::SysfsPowerSupply(test::fixture("missing")).battery());
}
