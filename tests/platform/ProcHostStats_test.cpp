#include "platform/linux/MemoryPressure.h"
#include "platform/linux/ProcHostStats.h"

#include "TestEnv.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace kestrova::platform;
using namespace kestrova::platform::linux_;

namespace {

quint64 pages(quint64 kib) {
    return kib * 1024 / static_cast<quint64>(::sysconf(_SC_PAGESIZE));
}

} // namespace

TEST(ProcHostStats, CpuLineMapsTheKernelClassesOntoFour) {
    struct Case {
        const char* line;
        std::optional<CpuTickCounts> want;
    };
    // user nice system idle iowait irq softirq steal guest guest_nice: irq and softirq are system time,
    // iowait is idle, steal and guest are left out (guest is already inside user).
    const Case cases[] = {
        {"cpu  1000 50 300 8000 200 10 20 70 40 0", CpuTickCounts{1000, 330, 50, 8200}},
        {"cpu3 1 2 3 4", CpuTickCounts{1, 3, 2, 4}},
        {"cpu0 1 2 3", std::nullopt},
        {"cpu  1 2 x 4", std::nullopt},
        {"cpu  1 2 -3 4", std::nullopt},
        {"cpu", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto got = ProcHostStats::parseCpuLine(c.line);
        ASSERT_EQ(got.has_value(), c.want.has_value());
        if (!got) continue;
        EXPECT_EQ(got->user, c.want->user);
        EXPECT_EQ(got->system, c.want->system);
        EXPECT_EQ(got->nice, c.want->nice);
        EXPECT_EQ(got->idle, c.want->idle);
    }
}

TEST(ProcHostStats, ReadsTheFixtureTree) {
    ProcHostStats host(QStringLiteral(KESTROVA_FIXTURES "/proc-basic"), QDir::homePath());

    const auto cpu = host.cpuTicks();
    ASSERT_TRUE(cpu);
    EXPECT_EQ(cpu->user, 1000u);
    EXPECT_EQ(cpu->idle, 8200u);

    const auto cores = host.coreTicks();
    ASSERT_TRUE(cores);
    ASSERT_EQ(cores->size(), 3u);
    EXPECT_EQ((*cores)[0].system, 165u);
    EXPECT_EQ((*cores)[2].user, 2147483648ull); // counters beyond 31 bits stay as they are
    EXPECT_EQ((*cores)[2].idle, 4294967296ull);

    const auto vm = host.vmReading();
    ASSERT_TRUE(vm);
    EXPECT_EQ(vm->freeCount, pages(2048000));
    EXPECT_EQ(vm->activeCount, pages(6000000));
    EXPECT_EQ(vm->inactiveCount, pages(5000000));
    EXPECT_EQ(vm->externalCount, pages(7000000)); // Active(file) + Inactive(file)
    EXPECT_EQ(vm->wireCount,
              pages(100000 + 200000 + 20000 + 60000)); // unevictable, unreclaimable slab, stacks, tables
    EXPECT_EQ(vm->compressorCount, pages(40000));      // zswap pool
    EXPECT_EQ(vm->availableBytes, 8192000ull * 1024);
    EXPECT_EQ(vm->swapouts, 777u);
    EXPECT_EQ(vm->speculativeCount, 0u);
    EXPECT_EQ(vm->purgeableCount, 0u);

    EXPECT_EQ(host.physicalMemory(), 16384000ull * 1024);
    const auto swap = host.swapUsage();
    ASSERT_TRUE(swap);
    EXPECT_EQ(swap->totalBytes, 2097148ull * 1024);
    EXPECT_EQ(swap->usedBytes, (2097148ull - 1048572) * 1024);
    EXPECT_EQ(host.pressureLevel(), 2); // some avg10 = 12.5 %
    EXPECT_EQ(host.bootTime(), 1766300000);
}

// The readings taken together from one read of each source are the ones the separate readers give.
TEST(ProcHostStats, MemoryReadingsAgreeWithTheSeparateReaders) {
    ProcHostStats host(QStringLiteral(KESTROVA_FIXTURES "/proc-basic"), QDir::homePath());
    const MemoryReadings r = host.memoryReadings();
    ASSERT_TRUE(r.vm);
    const auto vm = host.vmReading();
    EXPECT_EQ(r.vm->freeCount, vm->freeCount);
    EXPECT_EQ(r.vm->wireCount, vm->wireCount);
    EXPECT_EQ(r.vm->compressorCount, vm->compressorCount);
    EXPECT_EQ(r.vm->externalCount, vm->externalCount);
    EXPECT_EQ(r.vm->availableBytes, vm->availableBytes);
    EXPECT_EQ(r.vm->swapouts, 777u);
    EXPECT_EQ(r.physicalMemory, 16384000ull * 1024);
    ASSERT_TRUE(r.swap);
    EXPECT_EQ(r.swap->usedBytes, (2097148ull - 1048572) * 1024);
    EXPECT_EQ(r.pressureLevel, 2);
    // The swap-out rate's own reading gives the same count and page size.
    const auto swapOut = host.swapOutReading();
    ASSERT_TRUE(swapOut);
    EXPECT_EQ(swapOut->swapouts, 777u);
    EXPECT_EQ(swapOut->pageSize, vm->pageSize);

    // Without a readable meminfo: no figures, and the total falls back to the page count as before.
    ProcHostStats bad(QStringLiteral(KESTROVA_FIXTURES "/proc-bad"));
    const MemoryReadings none = bad.memoryReadings();
    EXPECT_FALSE(none.vm);
    EXPECT_FALSE(none.swap);
    EXPECT_FALSE(none.pressureLevel);
    EXPECT_EQ(none.physicalMemory, bad.physicalMemory());
    // The swap-out count stands on vmstat alone: none without it, and no meminfo needed beside it.
    EXPECT_FALSE(bad.swapOutReading());
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("proc")));
    QFile vmstat(root.filePath(QStringLiteral("proc/vmstat")));
    ASSERT_TRUE(vmstat.open(QIODevice::WriteOnly));
    vmstat.write("nr_free_pages 1\npswpin 3\npswpout 42\n");
    vmstat.close();
    ProcHostStats onlyVmstat(root.path());
    EXPECT_FALSE(onlyVmstat.vmReading());
    ASSERT_TRUE(onlyVmstat.swapOutReading());
    EXPECT_EQ(onlyVmstat.swapOutReading()->swapouts, 42u);
}

TEST(ProcHostStats, MalformedFilesReadAsAbsent) {
    ProcHostStats host(QStringLiteral(KESTROVA_FIXTURES "/proc-bad"));
    EXPECT_FALSE(host.cpuTicks());
    EXPECT_FALSE(host.coreTicks()); // a short core line would shift the cores after it
    EXPECT_FALSE(host.vmReading()); // no MemTotal
    EXPECT_FALSE(host.swapUsage());
    EXPECT_FALSE(host.pressureLevel());
    EXPECT_FALSE(host.bootTime()); // no btime line

    ProcHostStats missing(kestrova::test::tempRoot() + QStringLiteral("/no-such-root"),
                          kestrova::test::tempRoot() + QStringLiteral("/no-such-dir"));
    EXPECT_FALSE(missing.cpuTicks());
    EXPECT_FALSE(missing.volumeCapacities());
}

TEST(MemoryPressure, LevelTable) {
    constexpr quint64 total = 1000;
    struct Case {
        std::optional<MemoryStall> stall;
        quint64 available;
        quint64 total;
        qint64 want;
    };
    const Case cases[] = {
        {MemoryStall{0, 0}, 500, total, 1},
        {MemoryStall{9.99, 4.99}, 150, total, 1},
        {MemoryStall{10, 0}, 500, total, 2}, // some tasks stalled a tenth of the time
        {MemoryStall{0, 0}, 149, total, 2},  // under 15 % available
        {MemoryStall{50, 5}, 500, total, 4}, // every task stalled 5 % of the time
        {MemoryStall{0, 0}, 49, total, 4},   // under 5 % available
        {std::nullopt, 500, total, 1},       // no PSI: the available share alone
        {std::nullopt, 100, total, 2},
        {std::nullopt, 10, total, 4},
        {std::nullopt, 0, 0, 1}, // nothing known
        {MemoryStall{20, 0}, 0, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.available << "/" << c.total << " some=" << (c.stall ? c.stall->someAvg10 : -1));
        EXPECT_EQ(memoryPressureLevel(c.stall, c.available, c.total), c.want);
    }
}

TEST(MemoryPressure, ParsesStallText) {
    const auto both = parseMemoryStall(
        "some avg10=12.50 avg60=1 avg300=0 total=9\nfull avg10=3.25 avg60=0 avg300=0 total=1\n");
    ASSERT_TRUE(both);
    EXPECT_DOUBLE_EQ(both->someAvg10, 12.5);
    EXPECT_DOUBLE_EQ(both->fullAvg10, 3.25);
    const auto someOnly = parseMemoryStall("some avg10=1.00 avg60=0 avg300=0 total=9");
    ASSERT_TRUE(someOnly);
    EXPECT_DOUBLE_EQ(someOnly->fullAvg10, 0);
    EXPECT_FALSE(parseMemoryStall("some avg10=oops\n"));
    EXPECT_FALSE(parseMemoryStall(""));
}

TEST(ProcHostStatsLive, BootTimeAgreesWithUptime) {
    ProcHostStats host;
    const auto boot = host.bootTime();
    ASSERT_TRUE(boot);
    QFile uptime(QStringLiteral("/proc/uptime"));
    ASSERT_TRUE(uptime.open(QIODevice::ReadOnly));
    const double up = QString::fromLatin1(uptime.readAll()).section(QLatin1Char(' '), 0, 0).toDouble();
    const double since = QDateTime::currentSecsSinceEpoch() - up;
    // btime is whole seconds and the wall clock may have been stepped since boot (NTP).
    EXPECT_NEAR(static_cast<double>(*boot), since, 5.0);
}

TEST(ProcHostStatsLive, VolumeAgreesWithDf) {
    ProcHostStats host;
    const auto v = host.volumeCapacities();
    ASSERT_TRUE(v && v->totalBytes && v->availableBytes && v->usedBytes);
    QProcess df;
    df.start(QStringLiteral("df"),
             {QStringLiteral("-B1"), QStringLiteral("--output=size,used,avail"), QDir::homePath()});
    ASSERT_TRUE(df.waitForFinished(10000));
    const QStringList lines =
        QString::fromUtf8(df.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 2);
    const QStringList f = lines[1].simplified().split(QLatin1Char(' '));
    ASSERT_EQ(f.size(), 3);
    EXPECT_EQ(*v->totalBytes, f[0].toULongLong());
    // Other writers may change the free space between the two readings.
    EXPECT_NEAR(static_cast<double>(*v->usedBytes), f[1].toDouble(), 64.0 * 1024 * 1024);
    EXPECT_NEAR(static_cast<double>(*v->availableBytes), f[2].toDouble(), 64.0 * 1024 * 1024);
}
