/*
 * Checks the figures and texts derived from hand-built apps, processes and totals, with no monitor
 * or clock involved. Two helpers build the input: one makes a process from bare numbers, the other
 * wraps a list of processes in an app. The tests then ask the app for its intensities, shares and
 * summaries, passing in totals where a share needs a divisor. Tables of named cases pin the bounds
 * and ties, and the remaining tests cover empty apps, overflow, text formats and raw strings. Each
 * test builds its own values, so their order does not matter.
 */
#include "tracer/TraceModel.h"

#include <gtest/gtest.h>

#include <limits>

using namespace kestrova::tracer;

namespace {

TraceApp appOf(QList<TraceProcess> processes) { return {QStringLiteral("a"), QStringLiteral("A"), std::nullopt, processes}; }

// The arguments are positional: CPU percent, memory, disk read, disk write, network in, network
// out. Every process gets id 1, so an app built from two of them holds duplicate ids.
TraceProcess proc(double cpu, quint64 mem = 0, double read = 0, double write = 0, double in = 0, double out = 0) {
    return {1, QStringLiteral("p"), cpu, mem, read, write, in, out};
}

} // namespace

TEST(TraceModel, IntensityAndFlowingAtAndAboveTheBounds) {
    struct Case {
        const char* what;
        TraceProcess p;
        TraceResource resource;
        double intensity; // negative: just above 0
        bool flowing;
    };
    // The expected figures fit a logarithmic scale from the resource's bound up to a top value,
    // capped at 1. For CPU that is 0.5 to 400: ln(20 / 0.5) / ln(400 / 0.5) = 3.689 / 6.685 =
    // 0.5518. A value exactly at its bound gives 0 and does not flow.
    const std::vector<Case> cases = {
        {"cpu 20", proc(20), TraceResource::cpu, 0.5518, true},
        {"cpu 100", proc(100), TraceResource::cpu, 0.7926, true},
        {"cpu 400", proc(400), TraceResource::cpu, 1, true},
        {"cpu 900", proc(900), TraceResource::cpu, 1, true},
        {"disk 1e6", proc(0, 0, 600'000, 400'000), TraceResource::disk, 0.3025, true},
        {"net 1e6", proc(0, 0, 0, 0, 500'000, 500'000), TraceResource::network, 0.5, true},
        {"cpu at 0.5", proc(0.5), TraceResource::cpu, 0, false},
        {"disk at 50,000", proc(0, 0, 25'000, 25'000), TraceResource::disk, 0, false},
        {"net at 10,000", proc(0, 0, 0, 0, 10'000, 0), TraceResource::network, 0, false},
        {"cpu above", proc(0.5001), TraceResource::cpu, -1, true},
        {"disk above", proc(0, 0, 50'001, 0), TraceResource::disk, -1, true},
        {"net above", proc(0, 0, 0, 0, 0, 10'001), TraceResource::network, -1, true},
        {"memory never flows", proc(0, 1ULL << 40), TraceResource::memory, 0, false},
        {"not a number", proc(std::numeric_limits<double>::quiet_NaN()), TraceResource::cpu, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TraceApp app = appOf({c.p});
        const double got = app.flowIntensity(c.resource);
        // Just above a bound the result is smaller than the 5e-4 tolerance used below, so a plain
        // comparison would also accept 0. These cases demand a strictly positive value instead.
        if (c.intensity < 0) {
            EXPECT_GT(got, 0);
            EXPECT_LT(got, 0.001);
        } else {
            EXPECT_NEAR(got, c.intensity, 5e-4);
        }
        // This call takes no resource, so each case leaves the other resources at zero; otherwise
        // one of them could make the app flow.
        EXPECT_EQ(app.isFlowing(), c.flowing);
        EXPECT_EQ(c.p.isActive(), c.flowing);
    }
}

TEST(TraceModel, AnAppWithoutProcessesIsZeroEverywhere) {
    const TraceApp empty = appOf({});
    for (const TraceResource r : kTraceResources) {
        // Both the app's sums and the totals are zero here. A plain 0 / 0 would give NaN, which
        // never equals 0.
        EXPECT_EQ(empty.share(r, {}), 0);
        EXPECT_EQ(empty.flowIntensity(r), 0);
    }
    EXPECT_FALSE(empty.isFlowing());
    EXPECT_FALSE(empty.dominantIOSummary());
    EXPECT_EQ(empty.summary(TraceResource::cpu), "0.0%");
}

TEST(TraceModel, SharesDivideByAtLeastOneAndAreNotClamped) {
    // Before the first computation every total is 0, so the share is the app's own figure.
    EXPECT_DOUBLE_EQ(appOf({proc(0.3)}).share(TraceResource::cpu, {}), 0.3);
    EXPECT_DOUBLE_EQ(appOf({proc(0, 0, 0.25, 0.25)}).share(TraceResource::disk, {}), 0.5);

    TraceTotals totals;
    totals.cpuPercent = 200;
    totals.memUsedBytes = 1000;
    totals.diskReadRate = 100;
    totals.netOutRate = 50;
    // CPU is (50 + 50) / 200 = 0.5 and memory (3000 + 500) / 1000 = 3.5, while disk and network
    // are 1 each.
    const TraceApp big = appOf({proc(50, 3000, 100, 0, 0, 50), proc(50, 500)});
    EXPECT_DOUBLE_EQ(big.share(TraceResource::cpu, totals), 0.5);
    EXPECT_DOUBLE_EQ(big.share(TraceResource::memory, totals), 3.5); // more than the memory in use
    EXPECT_DOUBLE_EQ(big.totalShare(totals), 0.5 + 3.5 + 1 + 1);
    // Four shares clamped to 1 could add up to 4 at most, so a sum of 6 shows that none is cut.
    EXPECT_GT(big.totalShare(totals), 4);
}

TEST(TraceModel, MemorySumsSaturate) {
    const quint64 max = std::numeric_limits<quint64>::max();
    // A wrapping sum would come out as 3 and make a huge app look tiny.
    EXPECT_EQ(appOf({proc(0, max - 1), proc(0, 5)}).memoryBytes(), max);
    EXPECT_EQ(saturatingAdd(2, 3), 5u);
}

TEST(TraceModel, DominantIOSummary) {
    struct Case {
        const char* what;
        TraceProcess p;
        std::optional<QString> expected;
    };
    // The text shows the larger direction alone, not the sum: 10,000 read and 90,000 written gives
    // W 90 KB/s.
    const std::vector<Case> cases = {
        {"nothing", proc(10), std::nullopt},
        {"read and write tied: reading", proc(0, 0, 60'000, 60'000), QStringLiteral("R 60 KB/s")},
        {"more written", proc(0, 0, 10'000, 90'000), QStringLiteral("W 90 KB/s")},
        {"disk at its bound", proc(0, 0, 50'000, 0), std::nullopt},
        {"in and out tied: in", proc(0, 0, 0, 0, 20'000, 20'000), QStringLiteral("\u2193 20 KB/s")},
        {"more sent", proc(0, 0, 0, 0, 1'000, 30'000), QStringLiteral("\u2191 30 KB/s")},
        // Only the larger flow counts: disk 20,000 is below its bound, network 15,000 is not looked at.
        {"20,000 disk and 15,000 network", proc(0, 0, 20'000, 0, 15'000, 0), std::nullopt},
        {"disk ties network: disk", proc(0, 0, 60'000, 0, 60'000, 0), QStringLiteral("R 60 KB/s")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(appOf({c.p}).dominantIOSummary(), c.expected);
    }
}

// Memory counts in powers of 1024, so 2 << 30 bytes reads 2 GB, while rates count in thousands, so
// 1,000 reads 1 KB/s.
TEST(TraceModel, SummaryTexts) {
    TraceTotals t;
    t.cpuPercent = 12.34;
    t.memUsedBytes = 2ULL << 30;
    t.memTotalBytes = 8ULL << 30;
    t.diskReadRate = 1'000;
    t.diskWriteRate = 2'000'000;
    t.netInRate = 3'000;
    t.netOutRate = 0;
    EXPECT_EQ(totalsSummary(t, TraceResource::cpu), "12.3%");
    EXPECT_EQ(totalsSummary(t, TraceResource::memory), "2 GB of 8 GB");
    EXPECT_EQ(totalsSummary(t, TraceResource::disk), "R 1 KB/s \u00B7 W 2 MB/s");
    EXPECT_EQ(totalsSummary(t, TraceResource::network), "\u2193 3 KB/s \u00B7 \u2191 0 bytes/s");
    const TraceApp app = appOf({proc(1.26, 1ULL << 20, 0, 5'000, 7'000, 9'000)});
    EXPECT_EQ(app.summary(TraceResource::cpu), "1.3%");
    EXPECT_EQ(app.summary(TraceResource::network), "\u2193 7 KB/s \u00B7 \u2191 9 KB/s");
}

// Modes and resources have separate raw strings, and neither parser accepts the other's spelling
// of disk.
TEST(TraceModel, RawValues) {
    EXPECT_EQ(traceModeFromRawValue(QStringLiteral("Disk I/O")), TraceMode::disk);
    EXPECT_FALSE(traceModeFromRawValue(QStringLiteral("disk")));
    EXPECT_EQ(traceResourceFromRawValue(QStringLiteral("disk")), TraceResource::disk);
    EXPECT_FALSE(traceResourceFromRawValue(QStringLiteral("Disk I/O")));
    EXPECT_EQ(traceModeResources(TraceMode::all).size(), 4);
    EXPECT_EQ(traceModeResources(TraceMode::memory), QList<TraceResource>{TraceResource::memory});
}
