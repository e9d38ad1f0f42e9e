/*
 * Checks how a core's load percentage becomes one of five bands, and that each band's label,
 * colour name and raw value agree. The second test goes through allCoreLoadBands by position, so
 * its three lists must keep that array's order.
 */
#include "core/CoreLoadBand.h"
#include "platform/linux/ProcProcessScheduling.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace kestrova::core;

// The lower limits are inclusive: 90 pins an efficiency core, while a performance core is busy
// from 50 and pinned from 80. Finite values out of range fall into the nearest band, so 250 is
// pinned and -5 is normal. NaN and infinity count as no load, even positive infinity.
TEST(CoreLoadBand, ClassifiesAtTheLimits) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        bool efficiency;
        double load;
        CoreLoadBand band;
    } cases[] = {
        {true, 89.9, CoreLoadBand::efficiencyNormal},   {true, 90, CoreLoadBand::efficiencyPinned},
        {true, -5, CoreLoadBand::efficiencyNormal},     {true, nan, CoreLoadBand::efficiencyNormal},
        {true, inf, CoreLoadBand::efficiencyNormal},    {false, 49.99, CoreLoadBand::performanceLight},
        {false, 50, CoreLoadBand::performanceBusy},     {false, 79.99, CoreLoadBand::performanceBusy},
        {false, 80, CoreLoadBand::performancePinned},   {false, 250, CoreLoadBand::performancePinned},
        {false, -1, CoreLoadBand::performanceLight},    {false, nan, CoreLoadBand::performanceLight},
        {false, -inf, CoreLoadBand::performanceLight},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(classifyCoreLoad(c.efficiency, c.load), c.band) << c.efficiency << " " << c.load;
    }
}

TEST(CoreLoadBand, LabelsColoursAndRawValuesInOrder) {
    const char* labels[] = {"Efficiency, normal", "Efficiency, pinned", "Performance, light", "Performance, busy",
                            "Performance, pinned"};
    const char* colours[] = {"green", "yellow", "blue", "orange", "red"};
    const char* raws[] = {"efficiencyNormal", "efficiencyPinned", "performanceLight", "performanceBusy",
                          "performancePinned"};
    for (std::size_t i = 0; i < allCoreLoadBands.size(); ++i) {
        const auto band = allCoreLoadBands[i];
        EXPECT_EQ(coreLoadBandLabel(band), labels[i]);
        EXPECT_EQ(coreLoadBandColorName(band), colours[i]);
        EXPECT_EQ(coreLoadBandRawValue(band), raws[i]);
        // The raw value has to lead back to the same band, or a stored one would be read as
        // another.
        EXPECT_EQ(coreLoadBandFromRaw(QString::fromLatin1(raws[i])), band);
    }
    // Raw values are matched with their exact case.
    EXPECT_EQ(coreLoadBandFromRaw("EfficiencyNormal"), std::nullopt);
}
