/*
 * Pins the numbers, texts and colour names shown for processor, memory and core figures, using
 * samples built by hand. Plain functions turn a sample into a display value, while calls on a
 * SectionFigures object go through variants and maps, the form a view reads. The cases sit at the
 * edges: the exact value where a colour or label changes, loads above 100 percent, empty lists and
 * zero totals. Many texts are compared in full, so rewording one means changing it here too.
 */
#include "overview/SectionFigures.h"

#include "QtPrinters.h"
#include "core/Formatters.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace kestrova::overview;
using kestrova::core::CoreSample;
using kestrova::core::CoreWorkload;
using kestrova::core::CoreWorkProcess;
using kestrova::core::MemoryComposition;

namespace {

// The three percentages are stored as given, without a cap, so a test can build a core whose parts
// add up to more than 100.
CoreSample core(qint64 id, double user, double system = 0, double nice = 0, qint64 cluster = 0) {
    CoreSample s;
    s.id = id;
    s.clusterIndex = cluster;
    s.userPercent = user;
    s.systemPercent = system;
    s.nicePercent = nice;
    return s;
}

// Core indices start at 0 in each cluster built here, so two clusters in one topology share
// numbers; the tests using them read names and counts, not indices.
CPUTopology::Cluster cluster(const QString& name, int cores, quint64 l2 = 0, int perL2 = 0) {
    CPUTopology::Cluster c;
    c.name = name;
    for (int i = 0; i < cores; ++i) c.coreIndices.append(i);
    c.l2CacheBytes = l2;
    c.coresPerL2 = perL2;
    return c;
}

constexpr quint64 GiB = quint64(1) << 30;

} // namespace

TEST(CPUActivityFigures, LoadTintAndBusyThresholds) {
    EXPECT_EQ(cpuActivity::loadTintName(59.9), "cpuTint");
    EXPECT_EQ(cpuActivity::loadTintName(60), "yellow");
    EXPECT_EQ(cpuActivity::loadTintName(84.9), "yellow");
    EXPECT_EQ(cpuActivity::loadTintName(85), "red");
    // Not-a-number must read as red. Thresholds tested as "below 60", "below 85", else red give
    // that, because each comparison with NaN is false.
    EXPECT_EQ(cpuActivity::loadTintName(std::nan("")), "red");
    // 20 counts, 19.9 does not; an overfull core counts once.
    EXPECT_EQ(cpuActivity::busyCores({core(0, 10, 10), core(1, 19.9), core(2, 90, 30, 5)}), 2);
    CPUTopology topology;
    topology.logicalCores = 8;
    // Without samples the core count comes from the topology, so a figure is available before the
    // first reading.
    EXPECT_EQ(cpuActivity::coreCount({}, topology), 8);
    EXPECT_EQ(cpuActivity::peak({}), 0);
}

TEST(CPUActivityFigures, CoreCells) {
    const auto perf = cluster("Performance", 4);
    const auto eff = cluster("Efficiency", 4);
    struct Case {
        std::optional<CoreSample> sample;
        double barHeight, outline;
        QString tint;
    } cases[] = {
        {core(0, 1), 2, 0.15 + 0.55 * 0.01, "blue"},    // a busy core shows at least 2 points
        {core(0, 0), 0, 0.15, "blue"},                  // idle: no bar, faint outline
        {std::nullopt, 0, 0.15, "blue"},
        {core(0, 80, 30), 92, 0.7, "red"},              // over 100: full bar
        {core(0, 50), 46, 0.15 + 0.55 * 0.5, "orange"},
    };
    for (const auto& c : cases) {
        // 92 is the full bar height. A load of 50 gives 46; a load of 1 would give 0.92 and is
        // raised to 2; 80 + 30 is capped at 100 and gives 92. The outline grows from 0.15 to 0.7
        // with the same capped load.
        const auto cell = cpuActivity::coreCell(c.sample, 3, perf, 92);
        EXPECT_DOUBLE_EQ(cell.barHeight, c.barHeight);
        EXPECT_DOUBLE_EQ(cell.outlineOpacity, c.outline);
        EXPECT_EQ(cell.tintName, c.tint);
    }
    EXPECT_EQ(cpuActivity::coreCell(core(0, 95), 0, eff, 92).tintName, "yellow");
    EXPECT_EQ(cpuActivity::coreCell(std::nullopt, 5, perf, 92).tooltip,
              "Core 5 (Performance) — waiting for the first sample");
    // Only the total is capped: the parts add up to 111 but the text says 100.0% busy, while user,
    // system and nice keep their own values.
    EXPECT_EQ(cpuActivity::coreCell(core(5, 80, 30, 1), 5, perf, 92).tooltip,
              "Core 5 (Performance) — 100.0% busy: 80.0% user, 30.0% system, 1.0% nice");
}

TEST(CPUActivityFigures, ClusterCaptionsOnlyWithSeveralClusters) {
    CPUTopology one;
    one.clusters = {cluster("Cores", 4)};
    // A single cluster needs no caption to tell it from others; with two, the initial of the name
    // is enough.
    EXPECT_EQ(cpuActivity::clusterCaption(one, one.clusters[0]), "");
    CPUTopology two;
    two.clusters = {cluster("Efficiency", 4), cluster("Performance", 4)};
    EXPECT_EQ(cpuActivity::clusterCaption(two, two.clusters[0]), "E");
    EXPECT_EQ(cpuActivity::clusterCaption(two, two.clusters[1]), "P");
    // Linux places tasks by load and core capacity, not by priority: the text must not say otherwise.
    EXPECT_TRUE(cores::explanation(two).contains("Priority does not choose the core"));
    EXPECT_FALSE(cores::explanation(two).contains("background"));
    EXPECT_TRUE(cores::explanation(one).startsWith("This computer reports a single homogeneous core cluster"));
}

TEST(MemoryActivityFigures, SixteenGiBExample) {
    MemoryComposition c;
    c.appBytes = 6 * GiB;
    c.wiredBytes = 3 * GiB;
    c.compressedBytes = 1 * GiB;
    c.cachedFilesBytes = 4 * GiB;
    c.availableBytes = 2 * GiB;
    c.totalBytes = 16 * GiB;
    const auto f = memoryActivity::figures(c);
    // Without a sampler reading, memory in use is the total less the available part, 16 - 2 = 14,
    // which here includes the 4 of cached files. Spoken for is 6 + 3 + 1 = 10 and leaves them out.
    EXPECT_EQ(f.inUse, 14 * GiB);
    EXPECT_EQ(f.spokenFor, 10 * GiB);
    EXPECT_EQ(f.free, 2 * GiB);
    EXPECT_EQ(f.installed, 16 * GiB);
    // With the sampler's reading, memory in use is total − MemAvailable: cached files are not in use.
    EXPECT_EQ(memoryActivity::figures(c, 11 * GiB).inUse, 11 * GiB);
    EXPECT_EQ(memoryActivity::figures(c, 11 * GiB).spokenFor, 10 * GiB);
    // 3 of 16 is 18.75 percent, shown with one decimal. An empty composition has a total of zero,
    // so a dash replaces the share that cannot be computed.
    EXPECT_EQ(memoryActivity::hoveredDetail(c, MemoryCompositionPart::wired),
              kestrova::core::formatMemoryBytes(3 * GiB) + " · 18.8%");
    EXPECT_EQ(memoryActivity::hoveredDetail(MemoryComposition{}, MemoryCompositionPart::app),
              kestrova::core::formatMemoryBytes(0) + " · —");
}

TEST(MemoryActivityFigures, PressureTintSwapAndTexts) {
    EXPECT_EQ(memoryActivity::pressureTintName(1), "memoryTint");
    EXPECT_EQ(memoryActivity::pressureTintName(2), "yellow");
    EXPECT_EQ(memoryActivity::pressureTintName(3), "yellow");
    EXPECT_EQ(memoryActivity::pressureTintName(4), "red");
    // Nothing allocated gives 0 instead of a division by zero.
    EXPECT_EQ(memoryActivity::swapFraction(0, 0), 0);
    EXPECT_EQ(memoryActivity::swapFraction(3 * GiB, 2 * GiB), 1); // never beyond full
    EXPECT_EQ(memoryActivity::swapAllocatedText(0), "Linux has allocated no swap");
    // The limit is exclusive and looks at the samples one by one: 1024 is not enough, while a
    // single 1025 brings the sparkline up.
    EXPECT_FALSE(memoryActivity::showsSwapSparkline({0, 1024, 12}));
    EXPECT_TRUE(memoryActivity::showsSwapSparkline({0, 1025}));
    EXPECT_TRUE(memoryActivity::legendTooltip(MemoryCompositionPart::wired).startsWith("Wired — Held by the kernel"));
    for (auto part : allMemoryCompositionParts) EXPECT_FALSE(memoryActivity::explanation(part).contains("macOS"));
    // Memory in use is total − MemAvailable, so neither text may count cached files as in use.
    EXPECT_EQ(memoryActivity::explanation(MemoryCompositionPart::cachedFiles),
              "Recently read files kept in RAM to save reading them again. Not counted as in use: Linux releases "
              "them the moment anything needs it, so Kestrova's figure and System Monitor's both leave them out.");
    EXPECT_EQ(memoryActivity::headlineTooltip(),
              "\"Memory in use\" is the figure System Monitor calls Memory Used; \"Spoken for\" is what apps, the "
              "kernel and compression hold. Neither counts cached files, which Linux releases on demand.");
}

TEST(MemoryCompositionBarBridge, HoverAndWidthsThroughTheViewBridge) {
    SectionFigures figures;
    // Leaving app after wired was entered keeps wired, whichever report came first.
    EXPECT_EQ(figures.memoryHoverAfterLeave("wired", "app"), "wired");
    EXPECT_EQ(figures.memoryHoverAfterLeave("app", "app"), "");
    // Without a composition the five parts still arrive, each with zero width, so the view has the
    // same number of segments before the first reading.
    const auto parts = figures.compositionParts(nullptr, 300, "");
    ASSERT_EQ(parts.size(), 5);
    for (const auto& p : parts) EXPECT_EQ(p.toMap()["width"].toDouble(), 0);
    EXPECT_EQ(figures.pressureBadge(4)["word"].toString(), "CRITICAL");
}

TEST(CoreWorkText, CoresAndPercentOfCore) {
    // Amounts too small to matter and negative ones read 0, and small but visible ones read
    // "<0.01". The number of decimals follows the value before rounding: 9.999 is below 10, keeps
    // two decimals and becomes "10.00".
    const std::pair<double, QString> coresCases[] = {{0.0001, "0 cores"},     {0.005, "<0.01 cores"},
                                                     {0.01, "0.01 cores"},    {9.999, "10.00 cores"},
                                                     {12.34, "12.3 cores"},   {-1, "0 cores"}};
    for (const auto& [x, text] : coresCases) EXPECT_EQ(coreWork::coresText(x), text) << x;
    // Values are fractions of one core, so 1.5 reads 150%. Two decimals are used at 3 percent and
    // none from the 10 percent case on.
    const std::pair<double, QString> percentCases[] = {{0.00004, "0%"}, {0.03, "3.00%"}, {0.1, "10%"}, {1.5, "150%"}};
    for (const auto& [x, text] : percentCases) EXPECT_EQ(coreWork::percentOfCoreText(x), text) << x;
}

TEST(CoreWorkText, SplitBarRemainders) {
    CoreWorkload w;
    w.performance = 1.0;
    w.efficiency = 0.5;
    w.restrictedCount = 37;
    w.hasSample = true;

    // The classes add up to 1.5 of a measured load of 2.0. The remaining 0.5 is a quarter of the
    // load, so it takes 50 of the 200 width and is labelled System.
    auto bar = coreWork::splitBar(w, 2.0, 8, 200);
    EXPECT_DOUBLE_EQ(bar.remainderWidth, 50);
    EXPECT_TRUE(bar.showsSystem);
    EXPECT_EQ(bar.legend.last(), "System 0.50 cores");
    EXPECT_TRUE(bar.note.contains(" 37 processes here belong to root or a system account"));
    EXPECT_EQ(bar.capacityText, "of 8 cores");

    bar = coreWork::splitBar(w, 1.505, 8, 200); // remainder of 0.005: drawn, not labelled
    EXPECT_GT(bar.remainderWidth, 0);
    EXPECT_FALSE(bar.showsSystem);
    EXPECT_TRUE(bar.note.isEmpty());

    // When the classes sum to more than the measured load, their own sum of 1.5 sets the scale:
    // 1.0 / 1.5 of 300 is 200, and 0.5 / 1.5 is 100. Dividing by the load would overflow the bar.
    bar = coreWork::splitBar(w, 1.0, 8, 300); // apps exceed the measured load
    EXPECT_EQ(bar.remainderWidth, 0);
    EXPECT_FALSE(bar.showsSystem);
    EXPECT_DOUBLE_EQ(bar.classWidths[0], 200);
    EXPECT_DOUBLE_EQ(bar.classWidths[1], 100);

    // Without a work sample the entire load would look like a remainder, so none is drawn or
    // labelled.
    bar = coreWork::splitBar(CoreWorkload{}, 3.0, 4, 300); // measured load, but no work pass yet
    EXPECT_EQ(bar.remainderWidth, 0);
    EXPECT_FALSE(bar.showsSystem);

    // No load at all gives zero widths rather than a division by zero, and the legend keeps its
    // three entries.
    bar = coreWork::splitBar(CoreWorkload{}, 0, 4, 300);
    EXPECT_EQ(bar.classWidths, (QList<double>{0, 0, 0}));
    EXPECT_EQ(bar.legend, (QStringList{"Performance 0 cores", "Efficiency 0 cores", "Unspecified 0 cores"}));
}

TEST(CoreWorkText, ListScaleFloorAndRows) {
    CoreWorkload w;
    // The scale has a floor of 0.05 cores, so tiny loads do not fill the bar. Below, 0.01 / 0.05
    // gives a fraction of 0.2, although the largest process uses only 0.02.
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
    SectionFigures figures;
    const auto list = figures.workList(QVariant::fromValue(w), "performance", 6);
    const auto rows = list["rows"].toList();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_DOUBLE_EQ(rows[1].toMap()["fraction"].toDouble(), 0.2);
    EXPECT_EQ(rows[1].toMap()["percentText"].toString(), "1.00%");
    // The placeholder separates two empty cases: a finished sample in which no process uses these
    // cores, and no workload value at all, which reads as still measuring.
    EXPECT_EQ(figures.workList(QVariant::fromValue(w), "efficiency", 6)["placeholder"].toString(),
              "None of your processes are asking for these cores.");
    EXPECT_EQ(figures.workList(QVariant(), "efficiency", 6)["placeholder"].toString(), "Measuring…");
    EXPECT_EQ(coreWork::rowTooltip(a), "a (pid 1) — 0.02 cores Performance, 0.00 Efficiency, 0.00 unspecified");
}

TEST(CoresFigures, CacheLine) {
    const QString l2 = kestrova::core::formatBytes(16u << 20);
    // 8 cores with 4 to a cache make 2 blocks. A single block is not mentioned, and a count of 0
    // leaves the blocks out instead of dividing by it. Likewise, a size of 0 drops the L2 part.
    EXPECT_EQ(cores::cacheLine(cluster("P", 8, 16u << 20, 4)), "8 cores · " + l2 + " L2 · 2 blocks of 4");
    EXPECT_EQ(cores::cacheLine(cluster("P", 8, 16u << 20, 8)), "8 cores · " + l2 + " L2");
    EXPECT_EQ(cores::cacheLine(cluster("P", 8, 16u << 20, 0)), "8 cores · " + l2 + " L2");
    EXPECT_EQ(cores::cacheLine(cluster("P", 8, 0, 4)), "8 cores · 2 blocks of 4");
}

TEST(CoresFigures, ClusterCardTitleSaysCoresOnce) {
    EXPECT_EQ(cores::clusterCardTitle("Performance"), "Performance cores");
    EXPECT_EQ(cores::clusterCardTitle("Efficiency"), "Efficiency cores");
    EXPECT_EQ(cores::clusterCardTitle("Cores"), "Cores"); // the one cluster of a processor without levels
}

TEST(CoresFigures, ClusterLoadsRowsAndTiles) {
    const QList<CoreSample> list{core(0, 10, 10, 0, 0), core(1, 19.9, 0, 0, 0), core(2, 90, 30, 0, 1)};
    // Cluster 0 averages 20 and 19.9. Core 2 is capped at 100 before averaging, and a cluster
    // without cores gives 0 instead of a division by zero.
    EXPECT_DOUBLE_EQ(cores::clusterAverage(list, 0), 19.95);
    EXPECT_DOUBLE_EQ(cores::clusterAverage(list, 1), 100);
    EXPECT_EQ(cores::clusterAverage(list, 2), 0);
    EXPECT_EQ(cores::busyCores(list), 2);
    // The sum of the capped loads in units of whole cores, here 1.399; unlike the busy count, it
    // includes the core at 19.9.
    EXPECT_DOUBLE_EQ(cores::busyCapacity(list), (20 + 19.9 + 100) / 100);
    EXPECT_EQ(cores::rowTooltip(list[2]), "Core 2 — 90.0% user, 30.0% system, 0.0% nice, 0.0% idle");
    // Each width is that part's own percentage of 200, so 80 gives 160 and 30 gives 60; a negative
    // share becomes 0.
    EXPECT_EQ(cores::segmentWidths(core(0, 80, 30, -1), 200), (QList<double>{160, 60, 0}));
    // These limits, 50 and 80, differ from the 60 and 85 of cpuActivity::loadTintName, so the two
    // tints must not be merged.
    EXPECT_EQ(cores::totalTintName(49.9), "blue");
    EXPECT_EQ(cores::totalTintName(50), "yellow");
    EXPECT_EQ(cores::totalTintName(80), "red");
    CoreWorkload w;
    w.unspecified = 0.01;
    // The limit is exclusive: 0.01 cores stays hidden and 0.011 is shown.
    EXPECT_FALSE(cores::showsUnspecified(w));
    w.unspecified = 0.011;
    EXPECT_TRUE(cores::showsUnspecified(w));
}
