#include "disks/DiskIOMonitor.h"
#include "platform/Port.h"
#include "platform/fake/FakeProcessIO.h"
#include "TestEnv.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <fcntl.h>
#include <atomic>
#include <chrono>
#include <ctime>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace kestrova;
using disks::DiskIOMonitor;
using platform::ProcessIOReading;
using platform::ProcessIOStatus;
using platform::fake::FakeProcessIO;

namespace {

ProcessIOReading ok(quint64 read, quint64 written, quint64 cpuNanos, int policy = 0, int nice = 0) {
    return {ProcessIOStatus::ok, {read, written, cpuNanos, policy, nice}};
}

DiskIOMonitor::Identity nameOf(qint32 pid) { return {QStringLiteral("p%1").arg(pid), std::nullopt}; }

struct Pass {
    FakeProcessIO io;
    QHash<qint32, DiskIOMonitor::Reading> previous;
    QHash<qint32, DiskIOMonitor::Identity> names;
    QDateTime now = QDateTime::fromString("2026-12-21T12:00:00Z", Qt::ISODate);
    int lookups = 0;

    DiskIOMonitor::ComputeResult run(qint64 afterSeconds) {
        now = now.addSecs(afterSeconds);
        auto r = DiskIOMonitor::compute(previous, names, now, io, [this](qint32 pid) {
            ++lookups;
            return nameOf(pid);
        });
        previous = r.newPrevious;
        names = r.newNameCache;
        return r;
    }
};

QList<qint32> ids(const QList<core::DiskIOProcess>& list) {
    QList<qint32> out;
    for (const auto& p : list) out << p.id;
    return out;
}

bool waitForPass(DiskIOMonitor& monitor) {
    QSignalSpy spy(&monitor, &DiskIOMonitor::passFinished);
    return spy.wait(10000);
}

} // namespace

TEST(DiskIOCompute, FirstPassHasNoRatesThenRatesAndDemandByClass) {
    Pass pass;
    pass.io.pids = {10, 20, 30, 40};
    pass.io.readings = {{10, ok(1, 0, 0)},                      // read one byte once, idle since
                        {20, ok(0, 0, 5'000'000'000)},          // busy, never touched the disk
                        {30, ok(0, 4096, 0, 0, 10)},            // niced writer
                        {40, {ProcessIOStatus::restricted, {}}}};
    auto first = pass.run(0);
    // No rates yet: lifetime bytes order them.
    EXPECT_EQ(ids(first.newProcesses), (QList<qint32>{30, 10}));
    EXPECT_FALSE(first.coreWorkload.hasSample);
    EXPECT_TRUE(first.coreWorkload.processes.isEmpty());
    EXPECT_EQ(first.restricted, 1);
    EXPECT_EQ(first.coreWorkload.restrictedCount, 1);
    EXPECT_EQ(first.ratesByPid.value(10), qMakePair(0.0, 0.0));
    EXPECT_FALSE(first.ratesByPid.contains(40));

    pass.io.readings[20] = ok(0, 0, 5'000'000'000 + 2'000'000'000);       // 1 core over 2 s
    pass.io.readings[30] = ok(0, 4096 + 2'000'000, 2'000'000'000, 0, 10);  // efficiency work
    auto second = pass.run(2);
    EXPECT_TRUE(second.coreWorkload.hasSample);
    EXPECT_EQ(ids(second.newProcesses), (QList<qint32>{30, 10}));
    EXPECT_DOUBLE_EQ(second.newProcesses[0].writeRate, 1'000'000);
    EXPECT_DOUBLE_EQ(second.globalWrite, 1'000'000);
    ASSERT_EQ(second.coreWorkload.processes.size(), 2);
    EXPECT_EQ(second.coreWorkload.processes[0].id, 20);
    EXPECT_DOUBLE_EQ(second.coreWorkload.unspecified, 1.0);
    EXPECT_DOUBLE_EQ(second.coreWorkload.efficiency, 1.0);
    // The idle reader's identity is cached from the first pass; only the new listing asked.
    EXPECT_EQ(pass.lookups, 3);
}

// Processor time read by the process sweep a moment before the bytes: its rate is over the time between
// its own two readings, the bytes' over theirs.
TEST(DiskIOCompute, ProcessorTimeReadEarlierIsRatedOverItsOwnInterval) {
    Pass pass;
    pass.io.pids = {7};
    auto reading = [](quint64 written, quint64 cpuNanos, qint64 ageMs) {
        ProcessIOReading r = ok(0, written, cpuNanos);
        r.counters.cpuAgeMs = ageMs;
        return r;
    };
    pass.io.readings = {{7, reading(0, 0, 500)}};
    pass.run(0);
    // 4 s between the byte readings; the processor times were read 0.5 s and 2.5 s before theirs, so 2 s apart.
    pass.io.readings[7] = reading(4'000'000, 2'000'000'000, 2500);
    auto r = pass.run(4);
    EXPECT_DOUBLE_EQ(r.ratesByPid.value(7).second, 1'000'000);
    EXPECT_DOUBLE_EQ(r.coreWorkload.unspecified, 1.0);
    // Two readings of the same moment give no demand, not a division by zero.
    pass.io.readings[7] = reading(4'000'000, 3'000'000'000, 2500 + 2000);
    r = pass.run(2);
    EXPECT_TRUE(r.coreWorkload.hasSample);
    EXPECT_DOUBLE_EQ(r.coreWorkload.unspecified, 0);
}

TEST(DiskIOCompute, ListingThresholdGoneProcessesAndCounterResets) {
    Pass pass;
    pass.io.pids = {1, 2, 3};
    pass.io.readings = {{1, ok(0, 0, 0)}, {2, ok(0, 0, 0)}, {3, ok(500, 0, 0)}};
    pass.run(0);
    // 0.001 cores is not listed, 0.0011 is.
    pass.io.readings[1] = ok(0, 0, 1'000'000);
    pass.io.readings[2] = ok(0, 0, 1'100'000);
    // A reused id whose counters are lower reports zero for one pass.
    pass.io.readings[3] = ok(100, 0, 0);
    auto r = pass.run(1);
    ASSERT_EQ(r.coreWorkload.processes.size(), 1);
    EXPECT_EQ(r.coreWorkload.processes[0].id, 2);
    EXPECT_NEAR(r.coreWorkload.unspecified, 0.0021, 1e-12); // totals include unlisted processes
    EXPECT_EQ(r.ratesByPid.value(3), qMakePair(0.0, 0.0));
    pass.io.readings[3] = ok(300, 0, 0);
    EXPECT_DOUBLE_EQ(pass.run(1).ratesByPid.value(3).first, 200);

    // A process that ended after the listing is neither restricted nor kept.
    pass.io.pids = {1, 2, 3, 4};
    pass.io.readings.remove(3);
    auto gone = pass.run(1);
    EXPECT_EQ(gone.restricted, 0);
    EXPECT_TRUE(gone.refusedPids.isEmpty()); // ended, not refused: a recorder still waits for its rate
    EXPECT_FALSE(gone.ratesByPid.contains(3));
    EXPECT_FALSE(gone.newPrevious.contains(3));

    // A clock set back gives zero rates for everyone.
    pass.io.readings[1] = ok(0, 0, 9'000'000'000);
    auto back = pass.run(-5);
    EXPECT_FALSE(back.coreWorkload.hasSample);
    EXPECT_DOUBLE_EQ(back.coreWorkload.unspecified, 0);
}

TEST(DiskIOCompute, OrderByRateThenLifetimeThenListing) {
    Pass pass;
    pass.io.pids = {1, 2, 3, 4};
    pass.io.readings = {{1, ok(10, 0, 0)}, {2, ok(50, 0, 0)}, {3, ok(50, 0, 0)}, {4, ok(0, 0, 0)}};
    EXPECT_EQ(ids(pass.run(0).newProcesses), (QList<qint32>{2, 3, 1}));
    pass.io.readings[4] = ok(0, 7, 0);
    EXPECT_EQ(ids(pass.run(1).newProcesses), (QList<qint32>{4, 2, 3, 1}));

    pass.io.readings = {{1, {ProcessIOStatus::restricted, {}}}, {2, {ProcessIOStatus::restricted, {}}}};
    pass.io.pids = {1, 2};
    auto refused = pass.run(1);
    EXPECT_EQ(refused.restricted, 2);
    EXPECT_EQ(refused.refusedPids, (QSet<qint32>{1, 2}));
    EXPECT_TRUE(refused.newProcesses.isEmpty());
    EXPECT_DOUBLE_EQ(refused.globalRead, 0);
}

TEST(DiskIOMonitorLive, HistoriesCapAtSixtyAndStopForgetsRates) {
    auto io = std::make_shared<FakeProcessIO>();
    io->pids = {5};
    io->readings = {{5, ok(1, 1, 0)}};
    platform::ScopedPort<platform::ProcessIO> port(io);
    DiskIOMonitor monitor;
    monitor.identityLookup = nameOf;
    for (int i = 0; i < 61; ++i) {
        monitor.refresh();
        ASSERT_TRUE(waitForPass(monitor));
    }
    EXPECT_EQ(monitor.readHistory().size(), 60);
    EXPECT_EQ(monitor.writeHistory().size(), 60);
    EXPECT_EQ(monitor.ratesByPid().size(), 1);
    monitor.stop();
    EXPECT_TRUE(monitor.ratesByPid().isEmpty());
    EXPECT_EQ(monitor.processes().size(), 1); // kept while stopped
}

TEST(DiskIOMonitorLive, OwnWritesShowOnThisMachine) {
    DiskIOMonitor monitor;
    monitor.refresh();
    ASSERT_TRUE(waitForPass(monitor));

    const QString path = test::tempRoot() + "/written.bin";
    const int fd = ::open(path.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    const QByteArray chunk(1 << 20, 'x');
    for (int i = 0; i < 4; ++i) ASSERT_EQ(::write(fd, chunk.constData(), chunk.size()), chunk.size());
    ::fsync(fd);
    ::close(fd);

    monitor.refresh();
    ASSERT_TRUE(waitForPass(monitor));
    const qint32 self = static_cast<qint32>(QCoreApplication::applicationPid());
    const auto& list = monitor.processes();
    const auto it = std::find_if(list.begin(), list.end(), [&](const core::DiskIOProcess& p) { return p.id == self; });
    ASSERT_NE(it, list.end());
    EXPECT_GE(it->totalWritten, 4u << 20);
    EXPECT_GT(it->writeRate, 0);
    EXPECT_GT(monitor.ratesByPid().value(self).second, 0);
    EXPECT_FALSE(it->name.isEmpty());
    QFile::remove(path);
}
