#include "core/SystemMonitor.h"
#include "disks/DiskIOMonitor.h"
#include "network/NetworkMonitor.h"
#include "platform/Port.h"
#include "platform/fake/FakeProcessTable.h"
#include "tracer/FlowTracer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSemaphore>
#include <QSignalSpy>
#include <limits>

using namespace kestrova;
using tracer::FlowTracer;

namespace {

core::ProcessSample sample(qint32 id, const QString& name, double cpu, quint64 memory = 0,
                           std::optional<QString> bundle = std::nullopt) {
    core::ProcessSample p;
    p.id = id;
    p.command = name;
    p.name = name;
    p.cpu = cpu;
    p.memoryBytes = memory;
    if (bundle) p.bundleURL = QUrl::fromLocalFile(*bundle);
    return p;
}

core::NetworkProcess net(std::optional<qint64> pid, const QString& name, double in, double out) {
    core::NetworkProcess e;
    e.name = name;
    e.pid = pid;
    e.rateIn = in;
    e.rateOut = out;
    return e;
}

core::AppIdentityValue namedByLookup(qint32 pid, const QString& fallback) {
    return {fallback + QStringLiteral(" #") + QString::number(pid), std::nullopt};
}

const tracer::TraceApp* find(const FlowTracer::Computation& c, const QString& id) {
    for (const auto& a : c.apps)
        if (a.id == id) return &a;
    return nullptr;
}

} // namespace

TEST(FlowTracerCompute, NothingListedPublishesNothing) {
    EXPECT_FALSE(FlowTracer::compute({}, namedByLookup));
    FlowTracer::Inputs in;
    in.networkProcesses = {net(std::nullopt, QStringLiteral("anon"), 1e6, 1e6), net(77, QStringLiteral("quiet"), 1024, 0)};
    EXPECT_FALSE(FlowTracer::compute(in, namedByLookup));
}

TEST(FlowTracerCompute, NetworkOnlyProcessesAboveTheFloor) {
    FlowTracer::Inputs in;
    in.processes = {sample(1, QStringLiteral("shell"), 2)};
    in.networkProcesses = {
        net(10, QStringLiteral("fetch"), 1000, 25),              // 1,025 B/s: listed
        net(10, QStringLiteral("fetch"), 3000, 0),               // same pid: summed, no second process
        net(11, QStringLiteral("idle"), 1000, 24),               // 1,024 B/s: not listed, still counted
        net(std::nullopt, QStringLiteral("other user"), 9e6, 0), // no pid: ignored everywhere
        net(qint64(std::numeric_limits<qint32>::max()) + 1, QStringLiteral("huge"), 1e6, 0), // not a 32-bit pid
        net(1, QStringLiteral("shell"), 500, 500),               // a listed process gets its rates
    };
    in.netTotalIn = 5500;
    const auto c = FlowTracer::compute(in, namedByLookup);
    ASSERT_TRUE(c);
    ASSERT_EQ(c->apps.size(), 2);
    const tracer::TraceApp* fetch = find(*c, QStringLiteral("fetch #10"));
    ASSERT_TRUE(fetch);
    ASSERT_EQ(fetch->processes.size(), 1);
    EXPECT_EQ(fetch->processes[0].id, 10);
    EXPECT_EQ(fetch->processes[0].cpu, 0);
    EXPECT_EQ(fetch->processes[0].memoryBytes, 0u);
    EXPECT_DOUBLE_EQ(fetch->netInRate(), 4000);
    EXPECT_DOUBLE_EQ(find(*c, QStringLiteral("shell"))->netRate(), 1000);
    // The unlisted 1,024 B/s reaches the totals through the monitor's own total; the sums hold the listed.
    EXPECT_DOUBLE_EQ(c->totals.netInRate, 5500);
    EXPECT_DOUBLE_EQ(c->totals.netOutRate, 525);
}

TEST(FlowTracerCompute, GroupsByApplicationThenByName) {
    FlowTracer::Inputs in;
    const QString editor = QStringLiteral("/usr/share/applications/editor.desktop");
    in.processes = {
        sample(1, QStringLiteral("editor-helper"), 1, 100, editor),
        sample(2, QStringLiteral("Editor"), 30, 200, editor),
        sample(3, QStringLiteral("python3"), 5, 10),
        sample(4, QStringLiteral("python3"), 7, 20),
    };
    in.diskRates = {{3, {100, 200}}};
    const auto c = FlowTracer::compute(in, namedByLookup);
    ASSERT_TRUE(c);
    ASSERT_EQ(c->apps.size(), 2);
    const tracer::TraceApp* app = find(*c, editor);
    ASSERT_TRUE(app);
    EXPECT_EQ(app->name, "Editor"); // the last process of the group names it
    EXPECT_EQ(app->bundleURL, QUrl::fromLocalFile(editor));
    ASSERT_EQ(app->processes.size(), 2);
    EXPECT_EQ(app->processes[0].id, 2); // busiest first
    const tracer::TraceApp* py = find(*c, QStringLiteral("python3"));
    ASSERT_TRUE(py);
    EXPECT_EQ(py->processes.size(), 2);
    EXPECT_FALSE(py->bundleURL);
    EXPECT_DOUBLE_EQ(py->diskWriteRate(), 200);
    EXPECT_EQ(c->apps[0].id, editor); // largest total share first
}

// 2,000 `sleep` processes share libc: 1.5 MB resident each, a tenth of that each in proportion. The
// group takes the proportional shares where they were read, so it never holds more than the machine.
TEST(FlowTracerCompute, MemoryIsEachProcessProportionalShareWhereItWasRead) {
    FlowTracer::Inputs in;
    for (qint32 pid = 1000; pid < 3000; ++pid) {
        in.processes.append(sample(pid, QStringLiteral("sleep"), 0, 1536 * 1024));
        if (pid != 2999) in.proportionalMemory.insert(pid, 150 * 1024);
    }
    in.snapshot.usedMemoryBytes = 1'290'000'000;
    in.snapshot.totalMemoryBytes = 25'000'000'000;
    const auto c = FlowTracer::compute(in, namedByLookup);
    ASSERT_TRUE(c);
    const tracer::TraceApp* sleep = find(*c, QStringLiteral("sleep"));
    ASSERT_TRUE(sleep);
    EXPECT_EQ(sleep->memoryBytes(), 1999ull * 150 * 1024 + 1536 * 1024); // the unread one keeps its resident size
    EXPECT_LT(sleep->memoryBytes(), in.snapshot.usedMemoryBytes);
}

TEST(FlowTracerCompute, ProportionalSharesOfTheListedProcessesThatCanBeRead) {
    auto table = std::make_shared<platform::fake::FakeProcessTable>();
    table->add(7, "a").proportional = 4096;
    table->add(8, "b"); // unreadable
    platform::ScopedPort<platform::ProcessTable> port(table);
    const auto shares = tracer::ProportionalMemory().update(
        {sample(7, "a", 0, 9000), sample(8, "b", 0, 9000), sample(9, "gone", 0)}, 0);
    EXPECT_EQ(shares, (QHash<qint32, quint64>{{7, 4096}}));
}

// A share is read again only when its process may have changed: another process under the same pid,
// a resident size that moved by more than an 8th (and 1 MiB), or a reading older than its pid's age.
// Each case changes the table's figure after the first pass, so a kept share still shows the old one,
// moved by as much as the resident size moved.
TEST(FlowTracerProportionalMemory, ReadsAShareAgainOnlyWhenItsProcessMayHaveChanged) {
    constexpr quint64 mib = 1024 * 1024;
    struct Case {
        const char* what;
        quint64 startTime;
        quint64 resident;
        qint64 afterMs;
        bool readAgain;
        quint64 shown;
    };
    const qint32 pid = 40; // kept for 20 s + (40 % 20) s = 20 s
    const Case cases[] = {
        {"unchanged, 2 s later", 5, 64 * mib, 2'000, false, 10 * mib},
        {"resident grew by a 16th", 5, 68 * mib, 2'000, false, 14 * mib},
        {"resident shrank by a 16th", 5, 60 * mib, 2'000, false, 6 * mib},
        // A move counts once the reading is 10 s old; until then the share follows it.
        {"resident grew by a 4th, 2 s later", 5, 80 * mib, 2'000, false, 26 * mib},
        {"resident shrank by a 4th, 2 s later", 5, 48 * mib, 2'000, false, 0},
        {"resident grew by a 4th, 10 s later", 5, 80 * mib, 10'000, true, 12 * mib},
        {"resident shrank by a 4th, 10 s later", 5, 48 * mib, 10'000, true, 12 * mib},
        {"resident grew by a 16th, 10 s later", 5, 68 * mib, 10'000, false, 14 * mib},
        {"another process under the pid", 6, 64 * mib, 2'000, true, 12 * mib},
        {"just short of its age", 5, 64 * mib, 19'999, false, 10 * mib},
        {"at its age", 5, 64 * mib, 20'000, true, 12 * mib},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto table = std::make_shared<platform::fake::FakeProcessTable>();
        table->add(pid, "a").proportional = 10 * mib;
        platform::ScopedPort<platform::ProcessTable> port(table);
        tracer::ProportionalMemory shares;
        core::ProcessSample p = sample(pid, QStringLiteral("a"), 0, 64 * mib);
        p.startTime = 5;
        EXPECT_EQ(shares.update({p}, 1'000).value(pid), 10 * mib);
        EXPECT_EQ(shares.lastReads(), 1);

        table->processes[pid].proportional = 12 * mib;
        p.startTime = c.startTime;
        p.memoryBytes = c.resident;
        EXPECT_EQ(shares.update({p}, 1'000 + c.afterMs).value(pid), c.shown);
        EXPECT_EQ(shares.lastReads(), c.readAgain ? 1 : 0);
    }
}

// A small process's share follows small moves without a reading and never passes its resident size; a
// process that left the list and came back, and an unreadable one past its age, are read again; the ages
// are spread over 20 s by pid.
TEST(FlowTracerProportionalMemory, ForgetsUnlistedProcessesAndRetriesUnreadableOnes) {
    auto table = std::make_shared<platform::fake::FakeProcessTable>();
    table->add(1, "a").proportional = 100 * 1024;
    table->add(2, "b"); // unreadable
    platform::ScopedPort<platform::ProcessTable> port(table);
    tracer::ProportionalMemory shares;
    const auto a = sample(1, QStringLiteral("a"), 0, 400 * 1024);
    const auto b = sample(2, QStringLiteral("b"), 0, 400 * 1024);
    EXPECT_EQ(shares.update({a, b}, 0), (QHash<qint32, quint64>{{1, 100 * 1024}}));
    EXPECT_EQ(shares.lastReads(), 2);
    auto grown = a;
    grown.memoryBytes += 600 * 1024; // less than 1 MiB
    EXPECT_EQ(shares.update({grown, b}, 2'000).value(1), 700u * 1024);
    EXPECT_EQ(shares.lastReads(), 0);
    auto shrunk = a;
    shrunk.memoryBytes = 200 * 1024;
    EXPECT_EQ(shares.update({shrunk, b}, 3'000).value(1), 0u); // never below nothing
    EXPECT_EQ(shares.lastReads(), 0);

    table->processes[1].proportional = 90 * 1024;
    shares.update({b}, 4'000);
    EXPECT_EQ(shares.update({a, b}, 6'000).value(1), 90u * 1024); // forgotten while unlisted
    EXPECT_EQ(shares.lastReads(), 1);

    table->processes[2].proportional = 50 * 1024;
    EXPECT_FALSE(shares.update({a, b}, 21'999).contains(2)); // pid 2 keeps its reading 22 s
    EXPECT_EQ(shares.update({a, b}, 22'000).value(2), 50u * 1024);

    EXPECT_EQ(tracer::ProportionalMemory::maxAgeMs(20), 20'000);
    EXPECT_EQ(tracer::ProportionalMemory::maxAgeMs(39), 39'000);
}

TEST(FlowTracerCompute, TotalsTakeTheMonitorsWhenTheyAreLarger) {
    FlowTracer::Inputs in;
    in.processes = {sample(1, QStringLiteral("a"), 150, 10), sample(2, QStringLiteral("b"), 100, 10)};
    in.diskRates = {{1, {1000, 1000}}};
    in.snapshot.totalCPU = 30; // a share of the whole machine: the per-core sum wins
    in.snapshot.usedMemoryBytes = 4000;
    in.snapshot.totalMemoryBytes = 8000;
    in.diskTotalRead = 9000; // traffic no process is known for
    in.diskTotalWrite = 500;
    in.netTotalIn = 10;
    in.restrictedCount = 3;
    const auto c = FlowTracer::compute(in, namedByLookup);
    ASSERT_TRUE(c);
    EXPECT_DOUBLE_EQ(c->totals.cpuPercent, 250);
    EXPECT_DOUBLE_EQ(c->totals.diskReadRate, 9000);
    EXPECT_DOUBLE_EQ(c->totals.diskWriteRate, 1000);
    EXPECT_DOUBLE_EQ(c->totals.netInRate, 10);
    EXPECT_EQ(c->totals.memUsedBytes, 4000u);
    EXPECT_EQ(c->totals.memTotalBytes, 8000u);
    EXPECT_EQ(c->restrictedCount, 3);
    EXPECT_DOUBLE_EQ(find(*c, QStringLiteral("a"))->share(tracer::TraceResource::disk, c->totals), 0.2);
}

class FlowTracerTicks : public ::testing::Test {
protected:
    core::SystemMonitor monitor;
    network::NetworkMonitor network;
    disks::DiskIOMonitor diskIO;
    FlowTracer tracer{monitor, network, diskIO};

    void SetUp() override {
        tracer.inputsOverride = [] {
            FlowTracer::Inputs in;
            in.processes = {sample(1, QStringLiteral("a"), 5)};
            return in;
        };
    }
};

TEST_F(FlowTracerTicks, MonitorsThatPublishedNothingGiveNothing) {
    tracer.inputsOverride = nullptr; // the real, unstarted monitors
    QSignalSpy published(&tracer, &FlowTracer::published);
    QSignalSpy apps(&tracer, &FlowTracer::appsChanged);
    tracer.start(60);
    ASSERT_TRUE(published.wait(5000));
    tracer.stop();
    EXPECT_EQ(apps.count(), 0);
    EXPECT_TRUE(tracer.apps().isEmpty());
    EXPECT_EQ(tracer.totals(), tracer::TraceTotals{});
    EXPECT_FALSE(tracer.isComputing());
}

TEST_F(FlowTracerTicks, ATickWhileComputingIsDroppedAndStopStillPublishesOnce) {
    QSemaphore gate;
    std::atomic<int> computations = 0;
    tracer.computeOverride = [&](const FlowTracer::Inputs& in) {
        ++computations;
        gate.acquire();
        return FlowTracer::compute(in);
    };
    QSignalSpy published(&tracer, &FlowTracer::published);
    tracer.start(60);
    EXPECT_TRUE(tracer.isComputing());
    tracer.refresh(); // dropped
    tracer.refresh();
    tracer.stop();
    gate.release();
    ASSERT_TRUE(published.wait(5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(published.count(), 1);
    EXPECT_EQ(computations.load(), 1);
    EXPECT_FALSE(tracer.isComputing());
    ASSERT_EQ(tracer.apps().size(), 1);
    EXPECT_EQ(tracer.apps()[0].name, "a");

    // The next tick after the publish starts a new computation.
    gate.release();
    tracer.refresh();
    ASSERT_TRUE(published.wait(5000));
    EXPECT_EQ(computations.load(), 2);
}

// The monitors publish less often than the tracer ticks: a tick that finds nothing new since the last
// computation reads, computes and publishes nothing; any monitor's publication makes the next tick count.
TEST_F(FlowTracerTicks, ATickWithNothingNewSinceTheLastComputationIsDropped) {
    tracer.inputsOverride = nullptr; // the real, unstarted monitors
    QSignalSpy published(&tracer, &FlowTracer::published);
    // A tick that computes publishes (nothing, over the empty monitors) once it has finished.
    const auto tick = [&] {
        tracer.refresh();
        if (tracer.isComputing()) {
            ASSERT_TRUE(published.wait(5000));
        }
    };
    tracer.start(60);
    ASSERT_TRUE(published.wait(5000));
    tracer.stop();
    tick();
    EXPECT_EQ(published.count(), 1);

    const std::function<void()> publications[] = {
        [&] { emit monitor.processesChanged(); }, [&] { emit monitor.snapshotChanged(); },
        [&] { emit network.sampleChanged(); },    [&] { emit diskIO.ratesChanged(); },
        [&] { emit diskIO.coreWorkloadChanged(); }};
    int expected = 1;
    for (const auto& publish : publications) {
        publish();
        tick();
        EXPECT_EQ(published.count(), ++expected);
        tick();
        EXPECT_EQ(published.count(), expected);
    }
    // A start computes at once, new inputs or not.
    tracer.start(60);
    ASSERT_TRUE(published.wait(5000));
    tracer.stop();
    EXPECT_EQ(published.count(), expected + 1);
}
