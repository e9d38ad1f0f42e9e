// One attribution over this machine's /proc through the real sampler, disk I/O and network monitors:
// the test's own process is listed with the bytes it wrote between two disk passes.
#include "core/SystemMonitor.h"
#include "disks/DiskIOMonitor.h"
#include "network/NetworkMonitor.h"
#include "tracer/FlowTracer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>
#include <unistd.h>

using namespace kestrova;

TEST(FlowTracerLive, ListsThisProcessWithItsWrites) {
    core::SystemMonitor monitor;
    network::NetworkMonitor network;
    disks::DiskIOMonitor diskIO;
    tracer::FlowTracer tracer(monitor, network, diskIO);

    QSignalSpy diskPass(&diskIO, &disks::DiskIOMonitor::passFinished);
    diskIO.refresh();
    ASSERT_TRUE(diskPass.wait(10'000));

    // Written to the disk-backed home, not a tmpfs: only page-cache writes count as written bytes.
    QTemporaryFile file(QDir::homePath() + QStringLiteral("/tracer-live-XXXXXX"));
    ASSERT_TRUE(file.open());
    const QByteArray block(256 * 1024, 'k');
    for (int i = 0; i < 8; ++i) ASSERT_EQ(file.write(block), block.size());
    ASSERT_TRUE(file.flush());
    ::fsync(file.handle());
    QTest::qWait(300);

    QSignalSpy systemPass(&monitor, &core::SystemMonitor::passFinished);
    monitor.refresh();
    ASSERT_TRUE(systemPass.wait(10'000));
    diskIO.refresh();
    ASSERT_TRUE(diskPass.wait(10'000));
    QSignalSpy netSample(&network, &network::NetworkMonitor::sampleChanged);
    network.refresh();
    netSample.wait(10'000); // a machine without sockets may publish nothing new; the tracer copes

    QSignalSpy published(&tracer, &tracer::FlowTracer::published);
    tracer.refresh();
    ASSERT_TRUE(published.wait(10'000));
    ASSERT_FALSE(tracer.apps().isEmpty());

    const qint32 self = qint32(::getpid());
    const tracer::TraceProcess* found = nullptr;
    for (const tracer::TraceApp& app : tracer.apps())
        for (const tracer::TraceProcess& p : app.processes)
            if (p.id == self) found = &p;
    ASSERT_NE(found, nullptr);
    EXPECT_GT(found->memoryBytes, 0u);
    EXPECT_GT(found->diskWriteRate, 0);
    EXPECT_GE(tracer.totals().diskWriteRate, found->diskWriteRate);
    EXPECT_GT(tracer.totals().memTotalBytes, tracer.totals().memUsedBytes);
}
