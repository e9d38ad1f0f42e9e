/*
 * Runs the hwmon scan over fixture trees and over one built in a temporary folder, comparing
 * chips, labels and converted values. The scan takes temperatures and fans from the chips and
 * turns to the thermal zones when no chip gives a temperature. Its anySource flag tells a machine
 * with nothing to read from one that has sources.
 */
#include "platform/linux/HwmonSensorSource.h"

#include "TestEnv.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kestrova;
using platform::linux_::HwmonSensorSource;

TEST(HwmonSensorSource, ChipsInKernelOrderWithTheirLabels) {
    const auto scan = HwmonSensorSource(test::fixture("hwmon-desktop")).scan();
    EXPECT_TRUE(scan.anySource);
    ASSERT_GE(scan.temperatures.size(), 4);
    EXPECT_EQ(scan.temperatures[0], (platform::ChipTemperature{"coretemp", "temp1", "Package id 0", 45.0}));
    // 200 and 0 are readings here; plausibility is the monitor's rule.
    EXPECT_EQ(scan.temperatures[2].celsius, 200.0);
    EXPECT_EQ(scan.temperatures[3].celsius, 0.0);
    // The thermal zone is not read while chips give temperatures.
    for (const auto& t : scan.temperatures) EXPECT_NE(t.chip, "acpitz");
    EXPECT_EQ(scan.fans.size(), 3);
}

TEST(HwmonSensorSource, RepeatedChipNamesControlCharactersAndNegativeZones) {
    QTemporaryDir dir;
    const QString hw = dir.path() + "/sys/class/hwmon/";
    ASSERT_TRUE(test::writeFile(hw + "hwmon0/name", "nvme\n"));
    ASSERT_TRUE(test::writeFile(hw + "hwmon0/temp1_input", "30000\n"));
    ASSERT_TRUE(test::writeFile(hw + "hwmon1/name", "nvme\n"));
    // No final newline here, unlike hwmon0: both forms must parse.
    ASSERT_TRUE(test::writeFile(hw + "hwmon1/temp1_input", "31000"));
    // The escape and tab characters are dropped and the label ends at the first line break, which
    // leaves "CompositeA".
    ASSERT_TRUE(test::writeFile(hw + "hwmon1/temp1_label", "Com\x1bposite\tA\n second line"));
    // Not a plain number between "temp" and "_input", so it must not become a fourth temperature.
    ASSERT_TRUE(test::writeFile(hw + "hwmon1/temp1x_input", "1"));
    ASSERT_TRUE(test::writeFile(hw + "hwmonX/name", "bogus\n"));
    // An older driver keeps its attributes on the device; the class entry is a link, as in sysfs.
    ASSERT_TRUE(test::writeFile(dir.path() + "/sys/devices/isa/hwmon/hwmon2/device/name", "it87\n"));
    ASSERT_TRUE(test::writeFile(dir.path() + "/sys/devices/isa/hwmon/hwmon2/device/temp3_input", "42000\n"));
    ASSERT_TRUE(test::writeFile(dir.path() + "/sys/devices/isa/hwmon/hwmon2/device/fan1_input", "900\n"));
    // The target is relative to the link's own folder: two levels up from sys/class/hwmon is sys.
    // That folder exists by now because the earlier writes created it.
    ASSERT_TRUE(QFile::link("../../devices/isa/hwmon/hwmon2", hw + "hwmon2"));
    auto scan = HwmonSensorSource(dir.path()).scan();
    ASSERT_EQ(scan.temperatures.size(), 3);
    EXPECT_EQ(scan.temperatures[0].chip, "nvme");
    // The second chip of the same name gets a number, so the two stay distinguishable.
    EXPECT_EQ(scan.temperatures[1].chip, "nvme#2");
    EXPECT_EQ(scan.temperatures[1].label, "CompositeA");
    // 42000 thousandths of a degree read as 42.0, and without a label file the label stays empty.
    EXPECT_EQ(scan.temperatures[2], (platform::ChipTemperature{"it87", "temp3", {}, 42.0}));
    ASSERT_EQ(scan.fans.size(), 1);
    EXPECT_EQ(scan.fans[0].chip, "it87");
    EXPECT_EQ(scan.fans[0].rpm, 900.0);
    // There is no fan1_min file, so the minimum is absent, not zero.
    EXPECT_FALSE(scan.fans[0].minRPM);

    const auto zones = HwmonSensorSource(test::fixture("thermal-only")).scan();
    ASSERT_EQ(zones.temperatures.size(), 3);
    EXPECT_EQ(zones.temperatures[2], (platform::ChipTemperature{"INT3400 Thermal", "zone2", {}, -273.2}));
    EXPECT_TRUE(zones.anySource);

    EXPECT_FALSE(HwmonSensorSource(test::fixture("hwmon-empty")).scan().anySource);
    EXPECT_FALSE(HwmonSensorSource(test::fixture("missing")).scan().anySource);
}
