/*
 * Checks how raw host counters become the memory, disk, swap, CPU and pressure figures, and what
 * is reported when a reading is missing or inconsistent. The calculations that take a reading as
 * an argument are tested on tables of cases. The readers that fetch their own data get it from a
 * FakeHostStats set in place of the HostStats port by ScopedPort, and a test changes the fake
 * between calls. One live test compares the real readers with /proc/meminfo, and the last one
 * covers a reading shared by several calls on one thread.
 */
#include "core/SystemStats.h"

#include "platform/Port.h"
#include "platform/fake/FakeHostStats.h"

#include <QFile>
#include <gtest/gtest.h>
#include <thread>

using namespace kestrova::core;
using kestrova::platform::HostStats;
using kestrova::platform::ScopedPort;
using kestrova::platform::VmReading;
using kestrova::platform::VolumeCapacities;
using kestrova::platform::fake::FakeHostStats;

namespace {

constexpr quint64 GiB = 1024ull * 1024 * 1024;
// The cast applies to the byte count before the division, so 0.5 GiB is 536870912 bytes and 131072
// pages.
constexpr quint64 pagesOf(double gib) {
    return static_cast<quint64>(gib * GiB) / 4096;
}

// Sizes are in GiB and become counts of 4096-byte pages. Active plus inactive is the resident
// memory, and external is the file-backed part of it.
VmReading vm(double wired, double compressed, double active, double inactive, double external) {
    VmReading r;
    r.pageSize = 4096;
    r.wireCount = pagesOf(wired);
    r.compressorCount = pagesOf(compressed);
    r.activeCount = pagesOf(active);
    r.inactiveCount = pagesOf(inactive);
    r.externalCount = pagesOf(external);
    return r;
}

} // namespace

// Memory is handed out in the order wired, compressed, app, cached, and each category gets no more
// than what is left of the total. The rest is available, so the five figures add up to the total
// even when the counts do not.
TEST(SystemStats, CompositionHandsOutMemoryCategoryByCategory) {
    struct Case {
        const char* what;
        VmReading reading;
        quint64 app, wired, compressed, cached, available;
    };
    VmReading overflow = vm(0, 1, 1, 1, 0);
    // The product is 2 to the power of 74, which wraps to 0 in 64 bits. A plain multiplication
    // would report no wired memory, where the expected result is the whole 16 GiB.
    overflow.wireCount = 1ull << 62; // page size × count overflows 64 bits
    // App memory is active plus inactive minus file-backed: 4 + 3 - 2 = 5 GiB in the first case.
    // In the second it would be 14, but wired and compressed leave 2 of the 16. In the third, 3
    // GiB file-backed exceeds the 2 resident, so app is 0 and cached is held to 2.
    const Case cases[] = {
        {"ordinary", vm(1, 0.5, 4, 3, 2), 5 * GiB, 1 * GiB, GiB / 2, 2 * GiB, 7 * GiB + GiB / 2},
        {"counts above 16 GiB", vm(10, 4, 8, 8, 2), 2 * GiB, 10 * GiB, 4 * GiB, 0, 0},
        {"file-backed above resident", vm(1, 0, 1, 1, 3), 0, 1 * GiB, 0, 2 * GiB, 13 * GiB},
        {"overflowing product", overflow, 0, 16 * GiB, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const MemoryComposition m = SystemStats::memoryComposition(c.reading, 16 * GiB);
        EXPECT_EQ(m.appBytes, c.app);
        EXPECT_EQ(m.wiredBytes, c.wired);
        EXPECT_EQ(m.compressedBytes, c.compressed);
        EXPECT_EQ(m.cachedFilesBytes, c.cached);
        EXPECT_EQ(m.availableBytes, c.available);
        EXPECT_EQ(m.totalBytes, 16 * GiB);
        EXPECT_EQ(m.appBytes + m.wiredBytes + m.compressedBytes + m.cachedFilesBytes + m.availableBytes,
                  m.totalBytes);
    }
    // Without a reading or without a total there is nothing to divide up, and the result is the
    // empty composition.
    EXPECT_EQ(SystemStats::memoryComposition(std::nullopt, 16 * GiB), MemoryComposition{});
    EXPECT_EQ(SystemStats::memoryComposition(vm(1, 1, 1, 1, 1), 0), MemoryComposition{});
}

TEST(SystemStats, ReadersApplyTheirFallbacks) {
    auto host = std::make_shared<FakeHostStats>();
    ScopedPort<HostStats> port(host);
    // Set on its own at first: the total comes from here and not from the memory reading, so it is
    // still reported when that reading is missing.
    host->physical = 16 * GiB;

    // Nothing readable.
    EXPECT_FALSE(SystemStats::vmStatistics());
    EXPECT_FALSE(SystemStats::cpuTicks());
    EXPECT_FALSE(SystemStats::coreTicks());
    const auto none = SystemStats::memoryUsage();
    EXPECT_EQ(none.used, 0u);
    EXPECT_EQ(none.free, 0u);
    EXPECT_EQ(none.total, 16 * GiB);
    EXPECT_EQ(SystemStats::availableMemoryBytes(), 0u);
    EXPECT_EQ(SystemStats::memoryComposition(), MemoryComposition{});
    EXPECT_EQ(SystemStats::rootVolumeCapacity().total, 0u);
    EXPECT_EQ(SystemStats::swapUsage().totalBytes, 0u);
    EXPECT_EQ(SystemStats::pressureLevel(), 1);
    // An unreadable level and an unknown one both come out as 1, while 4 is passed on as it is.
    host->pressure = 3; // not a level
    EXPECT_EQ(SystemStats::pressureLevel(), 1);
    host->pressure = 4;
    EXPECT_EQ(SystemStats::pressureLevel(), 4);

    // A page size of 0 reads as 4096.
    VmReading r = vm(1, 0, 2, 1, 1);
    r.pageSize = 0;
    // Available and free are set apart on purpose: used is 16 - 4 = 12 GiB, while free comes from
    // the free page count and is 3 GiB.
    r.availableBytes = 4 * GiB;
    r.freeCount = pagesOf(3);
    host->vm = r;
    EXPECT_EQ(SystemStats::vmStatistics()->pageSize, 4096u);
    // 262144 wired pages make 1 GiB only once the page size of 0 has been replaced; multiplied by
    // 0 they would vanish.
    EXPECT_EQ(SystemStats::memoryComposition().wiredBytes, 1 * GiB);
    const auto usage = SystemStats::memoryUsage();
    EXPECT_EQ(usage.used, 12 * GiB); // total − available
    EXPECT_EQ(usage.free, 3 * GiB);
    EXPECT_EQ(SystemStats::availableMemoryBytes(), 4 * GiB);

    host->cpu = kestrova::platform::CpuTickCounts{100, 20, 5, 875};
    // The first three counts are busy time, 100 + 20 + 5 = 125, and the 875 idle ticks complete
    // the total of 1000.
    EXPECT_EQ(SystemStats::cpuTicks()->used(), 125u);
    EXPECT_EQ(SystemStats::cpuTicks()->total(), 1000u);
    // 2 to the power of 31 is one more than a signed 32-bit integer holds, so the counter has to
    // stay 64 bits wide on its way through.
    host->cores = std::vector<kestrova::platform::CpuTickCounts>{{2147483648ull, 1, 2, 3}};
    EXPECT_EQ(SystemStats::coreTicks()->at(0).user, 2147483648ull);
    // An empty list was read, it just names no core, and so it stays distinct from the missing
    // value above.
    host->cores = std::vector<kestrova::platform::CpuTickCounts>{};
    EXPECT_TRUE(SystemStats::coreTicks()->empty());
}

TEST(SystemStats, UsedMemoryNeverExceedsTheTotal) {
    struct Case {
        quint64 available;
        quint64 wantUsed;
    };
    // With 20 GiB available of 16, an unsigned subtraction would wrap to a huge number; used is 0
    // instead. An available count of 0 in a reading that exists means everything is used, unlike a
    // missing reading, which gives 0.
    for (const Case c : {Case{0, 16 * GiB}, Case{4 * GiB, 12 * GiB}, Case{16 * GiB, 0}, Case{20 * GiB, 0}}) {
        VmReading r;
        r.availableBytes = c.available;
        const auto u = SystemStats::memoryUsage(r, 16 * GiB);
        EXPECT_EQ(u.used, c.wantUsed) << c.available;
        EXPECT_EQ(u.total, 16 * GiB);
    }
}

TEST(SystemStats, VolumeCapacityCases) {
    struct Case {
        const char* what;
        std::optional<VolumeCapacities> in;
        quint64 total, used, purgeable, free;
    };
    // The arguments are total, available, available for important use, and used. The last is left
    // out in the cases where used has to be worked out from the others.
    const auto caps = [](std::optional<quint64> t, std::optional<quint64> a, std::optional<quint64> i,
                         std::optional<quint64> u = std::nullopt) { return VolumeCapacities{t, a, i, u}; };
    // Free is the larger of available and important, capped at the total, and purgeable is what it
    // has beyond available. With 100, 40 and 70, free is 70, purgeable 30 and used 30. A reported
    // used figure replaces the computed one, but cannot exceed total minus free: 80 is cut to 60.
    const Case cases[] = {
        {"unreadable", std::nullopt, 0, 0, 0, 0},
        {"no total", caps(std::nullopt, 40, 50), 0, 0, 0, 0},
        {"zero total", caps(0, 0, 0), 0, 0, 0, 0},
        {"important absent", caps(100, 40, std::nullopt), 100, 60, 0, 40},
        {"important below available", caps(100, 40, 30), 100, 60, 0, 40},
        {"important above available", caps(100, 40, 70), 100, 30, 30, 70},
        {"important above total", caps(100, 40, 150), 100, 0, 60, 100},
        {"available absent", caps(100, std::nullopt, std::nullopt), 100, 100, 0, 0},
        {"available above total", caps(100, 150, std::nullopt), 100, 0, 0, 100},
        // df's figures: blocks − free blocks used, the reserve for root neither used nor free.
        {"reserve kept back", caps(100, 40, std::nullopt, 25), 100, 25, 0, 40},
        {"nothing used", caps(100, 40, std::nullopt, 0), 100, 0, 0, 40},
        {"used beyond what is not free", caps(100, 40, std::nullopt, 80), 100, 60, 0, 40},
        {"used with nothing available", caps(100, std::nullopt, std::nullopt, 90), 100, 90, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto v = SystemStats::volumeCapacity(c.in);
        EXPECT_EQ(v.total, c.total);
        EXPECT_EQ(v.used, c.used);
        EXPECT_EQ(v.purgeable, c.purgeable);
        EXPECT_EQ(v.free, c.free);
    }
}

TEST(SystemStatsLive, UsedMemoryAgreesWithMeminfo) {
    QFile f(QStringLiteral("/proc/meminfo"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    quint64 total = 0, available = 0;
    for (const QByteArray& line : f.readAll().split('\n')) {
        // Runs of blanks shrink to one space, so the second field is the number, which the kernel
        // gives in units of 1024 bytes.
        const QList<QByteArray> p = line.simplified().split(' ');
        // Skips lines without a value, such as the empty piece after the last line break.
        if (p.size() < 2) continue;
        if (p[0] == "MemTotal:") total = p[1].toULongLong() * 1024;
        if (p[0] == "MemAvailable:") available = p[1].toULongLong() * 1024;
    }
    ASSERT_GT(total, 0u);
    const auto usage = SystemStats::memoryUsage();
    EXPECT_EQ(usage.total, total);
    // Available memory moves between the two reads, so used may differ by 1 percent of the total;
    // the total itself has to match exactly.
    EXPECT_NEAR(static_cast<double>(usage.used), static_cast<double>(total - available),
                0.01 * static_cast<double>(total));
    const auto c = SystemStats::memoryComposition();
    EXPECT_EQ(c.appBytes + c.wiredBytes + c.compressedBytes + c.cachedFilesBytes + c.availableBytes, total);
}

// Within a shared reading the memory readers agree on one moment, read once; outside it, and on another
// thread while it is open, each reads afresh.
TEST(SystemStats, ASharedReadingIsReadOnceAndOnlyOnItsThread) {
    auto fake = std::make_shared<FakeHostStats>();
    fake->vm = vm(1, 0, 4, 3, 2);
    fake->vm->availableBytes = 10 * GiB;
    fake->vm->swapouts = 5;
    fake->physical = 16 * GiB;
    fake->swap = kestrova::platform::SwapUsage{2 * GiB, 1 * GiB};
    fake->pressure = 2;
    ScopedPort<HostStats> scoped(fake);
    // Alters each source at once, so that a later call shows whether it read again: used memory
    // would go from 6 to 12 GiB, and the pressure level from 2 to 4.
    const auto change = [&] {
        fake->vm->availableBytes = 4 * GiB;
        fake->vm->swapouts = 9;
        fake->swap->usedBytes = 0;
        fake->pressure = 4;
    };
    {
        // The reading lasts as long as this object, so it needs a name: an unnamed temporary would
        // end with its own statement.
        const SystemStats::SharedMemoryReading shared;
        EXPECT_EQ(SystemStats::memoryUsage().used, 6 * GiB);
        change();
        EXPECT_EQ(SystemStats::memoryUsage().used, 6 * GiB);
        EXPECT_EQ(SystemStats::availableMemoryBytes(), 10 * GiB);
        // Swap-outs, swap use and pressure were not asked for before the change, yet the old
        // values are expected. The shared reading therefore has to hold them from its start or
        // first use, not from each figure's own first call.
        EXPECT_EQ(SystemStats::vmStatistics()->swapouts, 5u);
        EXPECT_EQ(SystemStats::swapUsage().usedBytes, 1 * GiB);
        EXPECT_EQ(SystemStats::pressureLevel(), 2);
        EXPECT_EQ(SystemStats::memoryComposition().totalBytes, 16 * GiB);
        quint64 elsewhere = 0;
        // Joined before the check, so the result is written by then and the shared reading is
        // still open on this thread.
        std::thread([&] { elsewhere = SystemStats::availableMemoryBytes(); }).join();
        EXPECT_EQ(elsewhere, 4 * GiB) << "another thread reads afresh";
    }
    // The block has closed, so the fake is read again: 16 - 4 = 12 GiB.
    EXPECT_EQ(SystemStats::memoryUsage().used, 12 * GiB);
    EXPECT_EQ(SystemStats::swapUsage().usedBytes, 0u);
    EXPECT_EQ(SystemStats::pressureLevel(), 4);
    {
        const SystemStats::SharedMemoryReading next;
        EXPECT_EQ(SystemStats::availableMemoryBytes(), 4 * GiB) << "each shared reading is taken anew";
    }
}
