/*
 * Checks the parsers for the kernel's CPU lists and cache sizes on fixed text, then the live
 * processor count against sysconf.
 */
#include "platform/linux/LinuxCpuTopologySource.h"

#include <gtest/gtest.h>
#include <unistd.h>

using kestrova::platform::LinuxCpuTopologySource;

TEST(LinuxCpuTopologySource, ParsesListsAndSizes) {
    EXPECT_EQ(LinuxCpuTopologySource::parseCpuList("0-3,8,10-11\n"), (QList<int>{0, 1, 2, 3, 8, 10, 11}));
    // The bad item "x" and the backward range 3-1 are skipped without losing the rest, and the
    // result is sorted.
    EXPECT_EQ(LinuxCpuTopologySource::parseCpuList("5,x,3-1,2"), (QList<int>{2, 5}));
    EXPECT_TRUE(LinuxCpuTopologySource::parseCpuList("").isEmpty());
    EXPECT_EQ(LinuxCpuTopologySource::parseCacheSize("32K\n"), 32u * 1024);
    EXPECT_EQ(LinuxCpuTopologySource::parseCacheSize("2M"), 2u * 1024 * 1024);
    // Without a suffix the number is bytes.
    EXPECT_EQ(LinuxCpuTopologySource::parseCacheSize("512"), 512u);
    EXPECT_EQ(LinuxCpuTopologySource::parseCacheSize("big"), std::nullopt);
}

TEST(LinuxCpuTopologySource, AgreesWithTheKernelOnThisMachine) {
    const auto info = LinuxCpuTopologySource().read();
    ASSERT_TRUE(info.logicalCpus.has_value());
    // Online processors are compared, not configured ones.
    EXPECT_EQ(*info.logicalCpus, int(sysconf(_SC_NPROCESSORS_ONLN)));
}
