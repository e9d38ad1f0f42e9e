#include "platform/linux/DrmGpuLoad.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

using namespace kestrova;

TEST(GpuLoadDrm, BusiestAwakeCardAndNothingWithoutTheAttribute) {
    // card1 at 70 wins over card0 at 30; the suspended card2 (99) is not read, nor the connector.
    EXPECT_EQ(platform::linux_::DrmGpuLoad(test::fixture("drm")).busyPercent(), 70.0);
    EXPECT_FALSE(platform::linux_::DrmGpuLoad(test::fixture("drm-none")).busyPercent());
    EXPECT_FALSE(platform::linux_::DrmGpuLoad(test::fixture("missing")).busyPercent());
}
