/*
 * Checks the texts, widths and list rows that describe processor load, both per work class and per
 * cluster. Each test builds a small workload or list of core samples by hand, passes it to the
 * helpers and compares the result with literal values. The cases sit on the edges: rounding,
 * thresholds, zero load, missing samples and sums that don't agree. No test shares state with
 * another.
 */
#include "overview/CoresFigures.h"
#include "overview/CoresPageModel.h"

#include "CoreFixtures.h"
#include "QtPrinters.h"
#include "core/Formatters.h"

#include <gtest/gtest.h>

using namespace kestrova::overview;
using coreFixtures::cluster;
using coreFixtures::core;
using kestrova::core::CoreSample;
using kestrova::core::CoreWorkload;
using kestrova::core::CoreWorkProcess;

TEST(CoreWorkText, CoresAndPercentOfCore) {
    // The number of decimals follows the unrounded value: 9.999 is still below 10, so it keeps two
    // decimals and reads 10.00, while 12.34 gets one. Negative input reads as zero.
    const std::pair<double, QString> coresCases[] = {{0.0001, "0 cores"},     {0.005, "<0.01 cores"},
                                                     {0.01, "0.01 cores"},    {9.999, "10.00 cores"},
                                                     {12.34, "12.3 cores"},   {-1, "0 cores"}};
    for (const auto& [x, text] : coresCases) EXPECT_EQ(coreWork::coresText(x), text) << x;
    // Input is a fraction of one core, so 1.5 is 150%. Two decimals are used for 3% and none from
    // 10% in these cases; 0.004% collapses to a plain 0%.
    const std::pair<double, QString> percentCases[] = {{0.00004, "0%"}, {0.03, "3.00%"}, {0.1, "10%"}, {1.5, "150%"}};
    for (const auto& [x, text] : percentCases) EXPECT_EQ(coreWork::percentOfCoreText(x), text) << x;
}

TEST(CoreWorkText, SplitBarRemainders) {
    CoreWorkload w;
    w.performance = 1.0;
    w.efficiency = 0.5;
    w.restrictedCount = 37;
    w.hasSample = true;

    // The bar's full width stands for the measured load of 2.0, not the 8 cores. Apps take 1.0 +
    // 0.5, so the remainder is 0.5 / 2.0 of 200, which is 50.
    auto bar = coreWork::splitBar(w, 2.0, 8, 200);
    EXPECT_DOUBLE_EQ(bar.remainderWidth, 50);
    EXPECT_TRUE(bar.showsSystem);
    EXPECT_EQ(bar.legend.last(), "System 0.50 cores");
    EXPECT_TRUE(bar.note.contains(" 37 processes here belong to root or a system account"));
    EXPECT_EQ(bar.capacityText, "of 8 cores");

    // The remaining 0.005 of 1.505 is about 0.7 wide on a bar of 200.
    bar = coreWork::splitBar(w, 1.505, 8, 200); // remainder of 0.005: drawn, not labelled
    EXPECT_GT(bar.remainderWidth, 0);
    EXPECT_FALSE(bar.showsSystem);
    EXPECT_TRUE(bar.note.isEmpty());

    // With 1.5 cores of app work against a load of 1.0, the scale becomes the app sum: 1.0 / 1.5
    // of 300 is 200 and 0.5 / 1.5 is 100. The bar can't overflow and the remainder stops at zero.
    bar = coreWork::splitBar(w, 1.0, 8, 300); // apps exceed the measured load
    EXPECT_EQ(bar.remainderWidth, 0);
    EXPECT_FALSE(bar.showsSystem);
    EXPECT_DOUBLE_EQ(bar.classWidths[0], 200);
    EXPECT_DOUBLE_EQ(bar.classWidths[1], 100);

    // Without a sample the whole load would look like system work, so no remainder may be shown.
    bar = coreWork::splitBar(CoreWorkload{}, 3.0, 4, 300); // measured load, but no work pass yet
    EXPECT_EQ(bar.remainderWidth, 0);
    EXPECT_FALSE(bar.showsSystem);

    // Zero load must give zero widths rather than the result of dividing by zero, and the legend
    // still names the three classes.
    bar = coreWork::splitBar(CoreWorkload{}, 0, 4, 300);
    EXPECT_EQ(bar.classWidths, (QList<double>{0, 0, 0}));
    EXPECT_EQ(bar.legend, (QStringList{"Performance 0 cores", "Efficiency 0 cores", "Unspecified 0 cores"}));
}

TEST(CoreWorkText, ListScaleFloorAndRows) {
    CoreWorkload w;
    EXPECT_EQ(coreWork::listScale(w), 0.05);
    CoreWorkProcess a;
    a.id = 1;
    a.name = "a";
    a.performance = 0.02;
    CoreWorkProcess b = a;
    b.id = 2;
    b.performance = 0.01;
    w.processes = {a, b};
    w.performance = 0.03;
    w.hasSample = true;
    const auto [placeholder, rows] = CoresPageModel::workList(w, kestrova::core::CoreWorkClass::performance, 6);
    EXPECT_EQ(placeholder, "");
    ASSERT_EQ(rows.size(), 2);
    // The scale is the 0.05 floor, since the largest process has just 0.02. The second row is
    // therefore 0.01 / 0.05 = 0.2, not half the width.
    EXPECT_DOUBLE_EQ(rows[1].toMap()["fraction"].toDouble(), 0.2);
    EXPECT_EQ(rows[1].toMap()["percentText"].toString(), "1.00%");
    // A workload with a sample but no matching process gets this text; one without a sample, as
    // below, is still measuring.
    EXPECT_EQ(CoresPageModel::workList(w, kestrova::core::CoreWorkClass::efficiency, 6).first,
              "None of your processes are asking for these cores.");
    EXPECT_EQ(CoresPageModel::workList({}, kestrova::core::CoreWorkClass::efficiency, 6).first, "Measuring…");
    EXPECT_EQ(coreWork::rowTooltip(a), "a (pid 1) — 0.02 cores Performance, 0.00 Efficiency, 0.00 unspecified");
}

TEST(CoresFigures, CacheLine) {
    const QString l2 = kestrova::core::formatBytes(16u << 20);
    // Blocks are the core count divided by the last argument, here 8 / 4 = 2. The part is left out
    // when there is a single block or the block size is zero, and the L2 part is left out when its
    // size is zero.
    EXPECT_EQ(cores::cacheLine(cluster("P", 8, 16u << 20, 4)), "8 cores · " + l2 + " L2 · 2 blocks of 4");
    EXPECT_EQ(cores::cacheLine(cluster("P", 8, 16u << 20, 8)), "8 cores · " + l2 + " L2");
    EXPECT_EQ(cores::cacheLine(cluster("P", 8, 16u << 20, 0)), "8 cores · " + l2 + " L2");
    EXPECT_EQ(cores::cacheLine(cluster("P", 8, 0, 4)), "8 cores · 2 blocks of 4");
}

TEST(CoresFigures, ClusterCardTitleIsTheNameAndCores) {
    EXPECT_EQ(cores::clusterCardTitle("Performance"), "Performance cores");
    EXPECT_EQ(cores::clusterCardTitle("Efficiency"), "Efficiency cores");
    EXPECT_EQ(cores::clusterCardTitle("Cores"), "Cores cores"); // the one cluster of a processor without levels
}

TEST(CoresFigures, ClusterLoadsRowsAndTiles) {
    // The arguments are index, user, system, nice and cluster. The totals come to 20, 19.9 and
    // 120, and the last one counts as 100.
    const QList<CoreSample> list{core(0, 10, 10, 0, 0), core(1, 19.9, 0, 0, 0), core(2, 90, 30, 0, 1)};
    EXPECT_DOUBLE_EQ(cores::clusterAverage(list, 0), 19.95);
    EXPECT_DOUBLE_EQ(cores::clusterAverage(list, 1), 100);
    // No core belongs to cluster 2, so the average is 0 and nothing is divided by an empty count.
    EXPECT_EQ(cores::clusterAverage(list, 2), 0);
    // A core is busy from exactly 20%, so 19.9 just misses.
    EXPECT_EQ(cores::busyCores(list), 2);
    EXPECT_DOUBLE_EQ(cores::busyCapacity(list), (20 + 19.9 + 100) / 100);
    EXPECT_EQ(cores::rowTooltip(list[2]), "Core 2 — 90.0% user, 30.0% system, 0.0% nice, 0.0% idle");
    // Each share is taken of the full width, 80% of 200 being 160, and a negative share becomes 0.
    EXPECT_EQ(cores::segmentWidths(core(0, 80, 30, -1), 200), (QList<double>{160, 60, 0}));
    EXPECT_EQ(cores::totalTintName(49.9), "blue");
    EXPECT_EQ(cores::totalTintName(50), "yellow");
    EXPECT_EQ(cores::totalTintName(80), "red");
    CoreWorkload w;
    w.unspecified = 0.01;
    // The limit itself stays hidden; the value has to exceed 0.01.
    EXPECT_FALSE(cores::showsUnspecified(w));
    w.unspecified = 0.011;
    EXPECT_TRUE(cores::showsUnspecified(w));
}
