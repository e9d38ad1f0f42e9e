/*
 * Checks how CPUTopology turns raw CPU facts into clusters, core counts and a layout text. The
 * fixture tests read a directory tree through LinuxCpuTopologySource and hand the result to
 * CPUTopology::probe; the probe tests mostly build a CpuTopologyInfo by hand to reach single
 * rules. Two indexings run through the expectations: clusters hold lists of core indices, and
 * clusterByCore maps each core back to its cluster's position. One test replaces the source
 * through ScopedPort and checks that current() reads it a single time.
 */
#include "core/CPUTopology.h"
#include "platform/Port.h"
#include "platform/fake/FakeCpuTopologySource.h"
#include "platform/linux/LinuxCpuTopologySource.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>
#include <vector>

using kestrova::core::CPUTopology;
using kestrova::platform::CpuLevel;
using kestrova::platform::CpuTopologyInfo;
using kestrova::platform::LinuxCpuTopologySource;

namespace {

// Both ends are included: range(0, 14) has fifteen entries.
QList<int> range(int from, int to) {
    QList<int> r;
    for (int i = from; i <= to; ++i) r.append(i);
    return r;
}

// Fixture trees live under tests/fixtures.
CPUTopology probeFixture(const char* name) {
    // KESTROVA_FIXTURES has to be a string literal, since it is joined to the slash at compile
    // time.
    return CPUTopology::probe(LinuxCpuTopologySource(QStringLiteral(KESTROVA_FIXTURES "/") + QString::fromLatin1(name)).read());
}

} // namespace

// With no distinct core levels the probe makes one fallback cluster named "Cores" that holds each
// logical core.
TEST(CPUTopologyFixtures, OneClusterLikeThisMachine) {
    const auto t = probeFixture("cpu-single");
    EXPECT_EQ(t.brand, "AMD EPYC");
    EXPECT_FALSE(t.isAppleSilicon);
    EXPECT_EQ(t.logicalCores, 15);
    EXPECT_EQ(t.physicalCores, 15);
    ASSERT_EQ(t.clusters.size(), 1);
    const auto& c = t.clusters[0];
    EXPECT_EQ(c.level, 0);
    EXPECT_EQ(c.name, "Cores");
    EXPECT_EQ(c.coreIndices, range(0, 14));
    EXPECT_EQ(c.l2CacheBytes, 512u * 1024);
    EXPECT_EQ(c.l1DataCacheBytes, 0u); // the fallback cluster carries no level-1 sizes
    EXPECT_EQ(c.coresPerL2, 1); // each core has its own L2, as lscpu counts 15 instances
    // Round brackets mean fifteen zeros; braces would make a list of the two numbers 15 and 0.
    EXPECT_EQ(t.clusterByCore, QList<int>(15, 0));
    EXPECT_EQ(t.layoutText(), "15 cores");
    EXPECT_FALSE(t.hasSeveralClusters());
    EXPECT_FALSE(c.isEfficiency());
}

// Logical and physical counts part ways here: 4 cores with 2 threads plus 8 with one give 16
// logical and 12 physical cores.
TEST(CPUTopologyFixtures, IntelHybridPerformanceCoresFirst) {
    const auto t = probeFixture("cpu-hybrid");
    EXPECT_EQ(t.brand, "12th Gen Intel(R) Core(TM) i7-1260P");
    EXPECT_EQ(t.logicalCores, 16);
    EXPECT_EQ(t.physicalCores, 12); // four P-cores with two threads each, eight E-cores
    ASSERT_EQ(t.clusters.size(), 2);
    const auto& p = t.clusters[0];
    const auto& e = t.clusters[1];
    EXPECT_EQ(p.name, "Performance");
    EXPECT_EQ(p.coreIndices, range(0, 7));
    EXPECT_EQ(p.physicalCores, 4);
    EXPECT_EQ(p.l1DataCacheBytes, 48u * 1024);
    EXPECT_EQ(p.l1InstructionCacheBytes, 32u * 1024);
    EXPECT_EQ(p.l2CacheBytes, 1280u * 1024);
    // coresPerL2 counts logical CPUs, so the two threads of one P-core make 2.
    EXPECT_EQ(p.coresPerL2, 2);
    EXPECT_EQ(e.name, "Efficiency");
    EXPECT_TRUE(e.isEfficiency());
    EXPECT_FALSE(p.isEfficiency());
    EXPECT_EQ(e.coreIndices, range(8, 15));
    EXPECT_EQ(e.physicalCores, 8);
    EXPECT_EQ(e.l2CacheBytes, 2048u * 1024);
    EXPECT_EQ(e.coresPerL2, 4);
    // Eight zeros, then eight ones: cores 0 to 7 are in cluster 0, cores 8 to 15 in cluster 1.
    QList<int> expected(8, 0);
    expected.append(QList<int>(8, 1));
    EXPECT_EQ(t.clusterByCore, expected);
    // The text counts logical cores, so the four physical P-cores show as 8.
    EXPECT_EQ(t.layoutText(), "8 Performance + 8 Efficiency");
    EXPECT_TRUE(t.hasSeveralClusters());
}

// Clusters are ordered fastest first, not by core number. Cores 0 to 3 are the little ones here,
// so clusterByCore starts with ones and the Performance cluster holds cores 4 to 7.
TEST(CPUTopologyFixtures, ArmCapacitiesWithLittleCoresNumberedFirst) {
    const auto t = probeFixture("cpu-arm");
    EXPECT_EQ(t.brand, "CPU");
    EXPECT_FALSE(t.isAppleSilicon);
    ASSERT_EQ(t.clusters.size(), 2);
    EXPECT_EQ(t.clusters[0].name, "Performance");
    EXPECT_EQ(t.clusters[0].coreIndices, range(4, 7));
    EXPECT_EQ(t.clusters[0].l2CacheBytes, 512u * 1024);
    EXPECT_EQ(t.clusters[1].name, "Efficiency");
    EXPECT_EQ(t.clusters[1].coreIndices, range(0, 3));
    EXPECT_EQ(t.clusters[1].coresPerL2, 1); // each little core has its own L2
    EXPECT_EQ(t.clusterByCore, (QList<int>{1, 1, 1, 1, 0, 0, 0, 0}));
    EXPECT_EQ(t.layoutText(), "4 Performance + 4 Efficiency");
}

// Core indices are positions among the CPUs in use, not kernel numbers: kernel CPU 8 is the fifth
// one present and becomes index 4. Code that needs the kernel's number cannot take it from
// coreIndices.
TEST(CPUTopologyFixtures, OfflineGapsAreRenumberedDensely) {
    const auto t = probeFixture("cpu-offline");
    EXPECT_EQ(t.logicalCores, 8);
    ASSERT_EQ(t.clusters.size(), 2);
    EXPECT_EQ(t.clusters[0].coreIndices, range(0, 3)); // kernel CPUs 0, 2, 4, 6
    EXPECT_EQ(t.clusters[0].physicalCores, 4);
    EXPECT_EQ(t.clusters[1].coreIndices, range(4, 7)); // kernel CPUs 8 to 11
    EXPECT_EQ(t.clusterByCore, (QList<int>{0, 0, 0, 0, 1, 1, 1, 1}));
}

TEST(CPUTopologyFixtures, MissingFilesFallBack) {
    const auto fromCpuinfo = probeFixture("cpu-missing");
    EXPECT_EQ(fromCpuinfo.brand, "CPU");
    EXPECT_EQ(fromCpuinfo.logicalCores, 4);
    EXPECT_EQ(fromCpuinfo.physicalCores, 4);
    ASSERT_EQ(fromCpuinfo.clusters.size(), 1);
    // An unknown cache size is 0, not a guess.
    EXPECT_EQ(fromCpuinfo.clusters[0].l2CacheBytes, 0u);
    EXPECT_EQ(fromCpuinfo.layoutText(), "4 cores");

    // A tree that does not exist is no error: the result is a machine with one core in one
    // cluster, so callers need not handle an empty topology.
    const auto nothing = probeFixture("cpu-does-not-exist");
    EXPECT_EQ(nothing.logicalCores, 1);
    EXPECT_EQ(nothing.physicalCores, 1);
    EXPECT_EQ(nothing.clusterByCore, QList<int>{0});
    EXPECT_EQ(nothing.clusters[0].coreIndices, QList<int>{0});
}

TEST(CPUTopologyFixtures, AppleSiliconOnlyByDeviceTree) {
    EXPECT_TRUE(probeFixture("cpu-apple").isAppleSilicon);
    EXPECT_FALSE(probeFixture("cpu-arm").isAppleSilicon); // another vendor's board
}

// The levels are filled in by position. As the checks below show, the fourth value is the physical
// core count and the last one the CPUs per L2; where either is absent, the number of CPUs in the
// level takes its place, which gives 4 and 4 for level 0 and 2 and 3 for level 2.
TEST(CPUTopologyProbe, LevelRules) {
    CpuTopologyInfo info;
    info.logicalCpus = 8;
    info.levels = {CpuLevel{0, {}, range(0, 3), std::nullopt, 0, 0, 0, std::nullopt},
                   CpuLevel{1, QStringLiteral("Efficiency"), {}, std::nullopt, 0, 0, 0, std::nullopt},
                   CpuLevel{2, {}, range(4, 9), 2, 0, 0, 0, 3}};
    const auto t = CPUTopology::probe(info);
    ASSERT_EQ(t.clusters.size(), 2); // the empty level yields no cluster
    EXPECT_EQ(t.clusters[0].name, "Level 0");
    EXPECT_EQ(t.clusters[0].physicalCores, 4);
    EXPECT_EQ(t.clusters[0].coresPerL2, 4);
    // An unnamed level is called by its own number, not by its position: this cluster stands
    // second but is level 2.
    EXPECT_EQ(t.clusters[1].name, "Level 2");
    EXPECT_EQ(t.clusters[1].physicalCores, 2);
    EXPECT_EQ(t.clusters[1].coresPerL2, 3);
    // Cores 8 and 9 lie beyond the logical count: kept in the cluster, left out of clusterByCore.
    EXPECT_EQ(t.clusters[1].coreIndices, range(4, 9));
    EXPECT_EQ(t.clusterByCore, (QList<int>{0, 0, 0, 0, 1, 1, 1, 1}));
    // The layout counts coreIndices, so the two cores beyond the logical count are in the 6.
    EXPECT_EQ(t.layoutText(), "4 Level 0 + 6 Level 2");

    // With the CPUs of both filled levels removed, no level yields a cluster and the fallback
    // takes over, with the L2 size given for the whole machine.
    info.levels[0].cpus.clear();
    info.levels[2].cpus.clear();
    info.l2CacheBytes = 1024;
    const auto fallback = CPUTopology::probe(info);
    ASSERT_EQ(fallback.clusters.size(), 1);
    EXPECT_EQ(fallback.clusters[0].name, "Cores");
    EXPECT_EQ(fallback.clusters[0].l2CacheBytes, 1024u);
    // The cores one L2 serves: the kernel's count, held to 1…logical cores; all of them when it says none.
    for (const auto& [shared, perL2] : std::initializer_list<std::pair<std::optional<int>, int>>{
             {std::nullopt, 8}, {2, 2}, {0, 1}, {64, 8}}) {
        info.cpusPerL2 = shared;
        // A failure message prints -1 for the absent count.
        EXPECT_EQ(CPUTopology::probe(info).clusters[0].coresPerL2, perL2) << shared.value_or(-1);
    }

    // A count of zero or less is raised to 1.
    for (int logical : {0, -3}) {
        CpuTopologyInfo bad;
        bad.logicalCpus = logical;
        bad.brand = QString();
        const auto t1 = CPUTopology::probe(bad);
        EXPECT_EQ(t1.logicalCores, 1) << logical;
        EXPECT_EQ(t1.brand, "CPU");
    }
}

// coreGroups takes the number of cores in a sample and shares out that many from the front. A
// sample of 6 gives cores 0 to 3 and then 4 and 5; a sample of 3 ends inside the first cluster,
// and the second one is left out rather than listed empty.
TEST(CPUTopologyProbe, CoreGroupsFollowTheSample) {
    CpuTopologyInfo info;
    info.logicalCpus = 8;
    info.levels = {CpuLevel{0, QStringLiteral("Performance"), range(0, 3), {}, 0, 0, 0, {}},
                   CpuLevel{1, QStringLiteral("Efficiency"), range(4, 7), {}, 0, 0, 0, {}}};
    const auto t = CPUTopology::probe(info);
    EXPECT_TRUE(t.coreGroups(0).isEmpty());
    const auto all = t.coreGroups(8);
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[1].cores, range(4, 7));
    const auto straddling = t.coreGroups(6);
    ASSERT_EQ(straddling.size(), 2);
    EXPECT_EQ(straddling[1].cores, (QList<int>{4, 5}));
    const auto firstOnly = t.coreGroups(3);
    ASSERT_EQ(firstOnly.size(), 1);
    EXPECT_EQ(firstOnly[0].cluster.name, "Performance");
    EXPECT_EQ(firstOnly[0].cores, range(0, 2));
}

// The word "efficiency" may stand anywhere in the name and in any case, but it must be complete:
// "Effic" does not count.
TEST(CPUTopologyProbe, EfficiencyIsDecidedByName) {
    CPUTopology::Cluster c;
    for (const char* name : {"EFFICIENCY cores", "Efficiency", "low efficiency"}) {
        c.name = QString::fromLatin1(name);
        EXPECT_TRUE(c.isEfficiency()) << name;
    }
    for (const char* name : {"Cores", "Performance", "Effic"}) {
        c.name = QString::fromLatin1(name);
        EXPECT_FALSE(c.isEfficiency()) << name;
    }
}

TEST(CPUTopologyProbe, CurrentProbesOnceAcrossThreads) {
    CpuTopologyInfo info;
    info.logicalCpus = 6;
    auto fake = std::make_shared<kestrova::platform::fake::FakeCpuTopologySource>(info);
    // The fake has to be in place before the first thread calls current(), as that call does the
    // probing.
    kestrova::platform::ScopedPort<kestrova::platform::CpuTopologySource> scoped(fake);
    std::vector<std::thread> threads;
    std::vector<const CPUTopology*> seen(8);
    // The index is captured by value because the loop goes on changing it; each thread writes its
    // own slot, so the vector needs no lock.
    for (int i = 0; i < 8; ++i) threads.emplace_back([&, i] { seen[i] = &CPUTopology::current(); });
    for (auto& t : threads) t.join();
    EXPECT_EQ(CPUTopology::current().logicalCores, 6);
    EXPECT_EQ(fake->reads.load(), 1);
    // Equal addresses show that current() hands out one shared object.
    for (auto* p : seen) EXPECT_EQ(p, &CPUTopology::current());
}

TEST(CPUTopologyProbe, EveryCoreOfThisMachineHasACluster) {
    const auto info = LinuxCpuTopologySource().read();
    ASSERT_TRUE(info.logicalCpus.has_value());
    // A core without an entry would make the sizes differ, and lookups by core index rely on there
    // being one for each.
    EXPECT_EQ(CPUTopology::probe(info).clusterByCore.size(), *info.logicalCpus);
}
