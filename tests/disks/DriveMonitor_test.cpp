/*
 * Drives DriveMonitor through its ports and checks both what it publishes and how much it reads to
 * get there. The fixture installs a fake storage and a fake clock; a test then raises the fake's
 * running counters, moves the clock, asks for a sample and waits for drivesChanged before looking
 * at the drives. Sampling runs off the test thread, so the fake's data is changed under its lock
 * once a monitor is at work. The fake's read counts tell a light sample from a full one, which
 * also reads identities and volumes. The last tests use SysfsBlockStorage instead, with a real
 * mount and with fixture trees.
 */
#include "disks/DriveMonitor.h"
#include "disks/DriveProbes.h"
#include "platform/Port.h"
#include "platform/fake/FakeBlockStorage.h"
#include "platform/fake/FakeClock.h"
#include "platform/linux/SysfsBlockStorage.h"
#include "QtPrinters.h"
#include "TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <future>
#include <gtest/gtest.h>
#include <sys/mount.h>

using namespace kestrova;
using disks::Drive;
using disks::DriveMonitor;
using platform::BlockCounters;
using platform::BlockDisk;
using platform::fake::FakeBlockStorage;
using platform::fake::FakeClock;

namespace {

// The trailing space in the model is dropped on the way to the published name, "Samsung SSD 980".
// With an empty vendor nothing is put before it.
BlockDisk nvme() {
    return {"nvme0n1", "", "Samsung SSD 980 ", "PCI-Express", "Internal", "Solid State", false, false, 1'000'000'000'000};
}
// Vendor and model are joined into "SanDisk Cruzer". Without a medium type the subtitle has no
// medium in it: "External · USB".
BlockDisk usb() { return {"sdb", "SanDisk", "Cruzer", "USB", "External", std::nullopt, true, true, 32'000'000'000}; }
BlockDisk image() { return {"loop3", "", "", "Virtual Interface", std::nullopt, std::nullopt, false, false, 1'048'576}; }

class DriveMonitorTest : public ::testing::Test {
protected:
    DriveMonitorTest()
        : storage_(std::make_shared<FakeBlockStorage>()), clock_(std::make_shared<FakeClock>()),
          scopedStorage_(storage_), scopedClock_(clock_) {
        storage_->diskList = {nvme(), usb(), image()};
        storage_->counterMap = {{"nvme0n1", {}}, {"sdb", {}}, {"loop3", {}}};
        // The stick's volume stands first, and the volume refresh test relies on that when it
        // changes volumeList[0]. The root volume has no label, so it is published under the system
        // name set below.
        storage_->volumeList = {{"/dev/sdb1", "/media/me/STICK", "sdb", "STICK", 32'000, 1'000, {}},
                                {"/dev/nvme0n1p2", "/", "nvme0n1", "", 900'000, 400'000, {}},
                                {"/dev/nvme0n1p1", "/boot/efi", "nvme0n1", "EFI", 500, 200, {}}};
        storage_->deviceSet = {"/dev/sdb1", "/dev/nvme0n1p2", "/dev/nvme0n1p1"};
        storage_->name = "Debian GNU/Linux";
    }

    // One refresh, waited for.
    void sample(DriveMonitor& m) {
        // The spy has to be connected before refresh, since it records only what is emitted
        // afterwards. On failure ASSERT_TRUE leaves just this helper, and the calling test runs
        // on.
        QSignalSpy applied(&m, &DriveMonitor::drivesChanged);
        m.refresh();
        ASSERT_TRUE(applied.wait(5000));
    }
    void addRead(const char* name, quint64 bytes, quint64 ops = 0, quint64 nanos = 0) {
        // A sample reads this map from another thread, hence the lock. The amounts are added to
        // running totals because a rate comes from the difference of two samples; a name that is
        // absent gets a zeroed entry first.
        std::lock_guard l(storage_->lock());
        BlockCounters& c = storage_->counterMap[name];
        c.bytesRead += bytes;
        c.readOperations += ops;
        c.readNanos += nanos;
    }
    const Drive* find(const DriveMonitor& m, const char* name) {
        for (const Drive& d : m.drives())
            if (d.bsdName == name) return &d;
        return nullptr;
    }

    // Order matters: the fakes are created before the scoped ports that receive them, and on
    // teardown the ports go first.
    std::shared_ptr<FakeBlockStorage> storage_;
    std::shared_ptr<FakeClock> clock_;
    platform::ScopedPort<platform::BlockStorage> scopedStorage_;
    platform::ScopedPort<platform::Clock> scopedClock_;
};

} // namespace

// A first sample has no earlier reading to subtract, so the rates are zero and each history starts
// with a single 0 instead of staying empty.
TEST_F(DriveMonitorTest, FirstSampleEnumeratesFullyWithZeroRates) {
    DriveMonitor m;
    EXPECT_TRUE(m.drives().isEmpty());
    EXPECT_TRUE(m.needsFullEnumeration());
    sample(m);
    EXPECT_EQ(storage_->diskReads, 1);
    EXPECT_EQ(storage_->volumeReads, 1);
    // The disk image is counted, never listed; the internal NVMe comes first.
    EXPECT_EQ(m.diskImageCount(), 1);
    ASSERT_EQ(m.drives().size(), 2);
    const Drive& first = m.drives()[0];
    EXPECT_EQ(first.bsdName, "nvme0n1");
    EXPECT_EQ(first.name, "Samsung SSD 980");
    EXPECT_EQ(first.bus, disks::DriveBus::pcie);
    EXPECT_EQ(first.medium, disks::DriveMedium::solidState);
    EXPECT_TRUE(first.isInternal);
    EXPECT_EQ(first.subtitle(), QString::fromUtf8("Internal · SSD · PCIe"));
    ASSERT_EQ(first.volumes.size(), 2);
    EXPECT_EQ(first.volumes[0].name, "Debian GNU/Linux");
    EXPECT_EQ(first.volumes[1].name, "EFI");
    EXPECT_EQ(first.volumeGroups().system.size(), 1);
    const Drive& stick = m.drives()[1];
    EXPECT_EQ(stick.name, "SanDisk Cruzer");
    EXPECT_EQ(stick.subtitle(), "External · USB");
    EXPECT_TRUE(stick.isRemovable);
    for (const Drive& d : m.drives()) {
        EXPECT_EQ(d.rates, disks::DriveRates{});
        EXPECT_EQ(d.readHistory, QList<double>{0});
        EXPECT_EQ(d.writeHistory, QList<double>{0});
    }
}

TEST_F(DriveMonitorTest, RatesLatencyAndTransferBetweenSamples) {
    DriveMonitor m;
    sample(m);
    clock_->advance(2);
    // 20'000'000 bytes over 2 s give 10'000'000 B/s, and 500'000'000 ns over 100 operations give 5
    // ms per read.
    addRead("sdb", 20'000'000, 100, 500'000'000);
    sample(m);
    // The steady state reads no identities or volumes.
    EXPECT_EQ(storage_->diskReads, 1);
    EXPECT_EQ(storage_->volumeReads, 1);
    const Drive* stick = find(m, "sdb");
    ASSERT_TRUE(stick);
    EXPECT_DOUBLE_EQ(stick->rates.readBytesPerSecond, 10'000'000);
    EXPECT_DOUBLE_EQ(stick->rates.averageReadLatencyMillis, 5);
    ASSERT_TRUE(stick->activeTransfer);
    // The transfer is stamped with the time of the sample that noticed it, not with the start of
    // the interval it measured.
    EXPECT_EQ(stick->activeTransfer->startedAt, clock_->now());
    EXPECT_DOUBLE_EQ(stick->peakBytesPerSecond, 10'000'000);
    EXPECT_EQ(stick->readHistory, (QList<double>{0, 10'000'000}));
    EXPECT_DOUBLE_EQ(m.totalReadRate(), 10'000'000);
    EXPECT_EQ(m.transferringDrives().size(), 1);
    // Busy beats idle among external drives, but the internal drive still leads.
    EXPECT_EQ(m.drives()[0].bsdName, "nvme0n1");

    // The latency sum moved with no new operation: no mean.
    clock_->advance(2);
    addRead("sdb", 0, 0, 7'000'000);
    sample(m);
    EXPECT_DOUBLE_EQ(find(m, "sdb")->rates.averageReadLatencyMillis, 0);
    EXPECT_DOUBLE_EQ(find(m, "sdb")->peakBytesPerSecond, 10'000'000);
}

TEST_F(DriveMonitorTest, SixtySecondsIsMeasuredSixtyOneIsNot) {
    DriveMonitor m;
    sample(m);
    // The limit is inclusive: 60'000'000 bytes over exactly 60 s still give 1'000'000 B/s. That is
    // too slow to open a transfer, so one found after the next sample would have to come from the
    // 61 s gap.
    clock_->advance(60);
    addRead("sdb", 60'000'000);
    sample(m);
    EXPECT_DOUBLE_EQ(find(m, "sdb")->rates.readBytesPerSecond, 1'000'000);

    clock_->advance(61);
    addRead("sdb", 610'000'000);
    sample(m);
    const Drive* stick = find(m, "sdb");
    EXPECT_EQ(stick->rates, disks::DriveRates{});
    EXPECT_EQ(stick->readHistory, (QList<double>{0, 1'000'000, 0}));
    // The long gap does not advance the tracker: 10 MB/s over it would have opened a transfer.
    EXPECT_FALSE(stick->activeTransfer);

    // The sample after measures normally from the one before.
    clock_->advance(1);
    addRead("sdb", 9'000'000);
    sample(m);
    EXPECT_DOUBLE_EQ(find(m, "sdb")->rates.readBytesPerSecond, 9'000'000);
}

TEST_F(DriveMonitorTest, HistoriesKeepTheLatestSixty) {
    DriveMonitor m;
    // The first sample records 0 and makes its 1000 bytes the baseline. The next sixty, one second
    // apart, record 2000 up to 61'000, which makes 61 entries and pushes the oldest out.
    for (int i = 0; i < 61; ++i) {
        clock_->advance(1);
        addRead("nvme0n1", static_cast<quint64>(i + 1) * 1000);
        sample(m);
    }
    const Drive* d = find(m, "nvme0n1");
    ASSERT_EQ(d->readHistory.size(), 60);
    EXPECT_EQ(d->writeHistory.size(), 60);
    // The first sample's zero is the one dropped.
    EXPECT_DOUBLE_EQ(d->readHistory.front(), 2000);
    EXPECT_DOUBLE_EQ(d->readHistory.back(), 61'000);
}

// diskReads is the measure here: a full sample raises it by one, a light one leaves it alone. The
// steps build on each other, so each expected count includes those before it.
TEST_F(DriveMonitorTest, WhatMakesASampleFull) {
    DriveMonitor m;
    m.installMountObservers();
    EXPECT_EQ(storage_->watchCount, 1);
    sample(m);
    sample(m);
    EXPECT_EQ(storage_->diskReads, 1);

    // A mount, unmount or rename notification, though nothing looks different.
    QSignalSpy applied(&m, &DriveMonitor::drivesChanged);
    storage_->fire();
    ASSERT_TRUE(applied.wait(5000));
    EXPECT_EQ(storage_->diskReads, 2);
    EXPECT_FALSE(m.needsFullEnumeration());

    // A new mounted device.
    {
        std::lock_guard l(storage_->lock());
        // volumeList stays as it was, so the changed set of devices is the only trigger. The
        // second sample below is light because the new set is by then the one compared against.
        storage_->deviceSet.insert("/dev/sdb2");
    }
    sample(m);
    EXPECT_EQ(storage_->diskReads, 3);
    sample(m);
    EXPECT_EQ(storage_->diskReads, 3);

    // The stick leaves: its history, peak and tracker go with it, and it returns from empty.
    clock_->advance(1);
    addRead("sdb", 50'000'000);
    sample(m);
    EXPECT_GT(find(m, "sdb")->peakBytesPerSecond, 0);
    {
        std::lock_guard l(storage_->lock());
        // The mounted devices still include /dev/sdb1 and no notification is fired, so the removal
        // shows only through the missing counters entry.
        storage_->diskList = {nvme(), image()};
        storage_->counterMap.remove("sdb");
    }
    sample(m);
    EXPECT_EQ(storage_->diskReads, 4);
    EXPECT_FALSE(find(m, "sdb"));
    {
        std::lock_guard l(storage_->lock());
        storage_->diskList = {nvme(), usb(), image()};
        storage_->counterMap.insert("sdb", {});
    }
    sample(m);
    ASSERT_TRUE(find(m, "sdb"));
    EXPECT_EQ(find(m, "sdb")->readHistory, QList<double>{0});
    EXPECT_EQ(find(m, "sdb")->peakBytesPerSecond, 0);

    // A known drive without counters is never published and keeps every sample full.
    {
        std::lock_guard l(storage_->lock());
        storage_->counterMap.remove("sdb");
    }
    // The removal left the count at 4, the return made it 5, and these two samples bring it to 7.
    // The disk list still names sdb while its counters are gone, so the mismatch does not settle
    // after one full sample.
    sample(m);
    sample(m);
    EXPECT_EQ(storage_->diskReads, 7);
    EXPECT_FALSE(find(m, "sdb"));
}

TEST_F(DriveMonitorTest, ARefreshDuringASampleRunsOnceAfterIt) {
    DriveMonitor m;
    m.installMountObservers();
    sample(m);
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    std::atomic<bool> held{false};
    // exchange sends the first call to the gate and lets later ones return at once, so the pending
    // sample is not blocked. The hook is set after the first sample, which therefore runs freely.
    storage_->duringMounts = [&, gate] {
        if (held.exchange(true)) return;
        gate.wait();
    };
    clock_->advance(2);
    addRead("sdb", 20'000'000);
    QSignalSpy applied(&m, &DriveMonitor::drivesChanged);
    // The loop below waits for the hook to be reached, because the clock and the counters may move
    // on only after the sample has taken its own values.
    m.refresh();
    while (!held) QCoreApplication::processEvents();
    // The held sample has read its counters; these refreshes only mark one more as due.
    clock_->advance(2);
    addRead("sdb", 40'000'000);
    m.refresh();
    m.refresh();
    storage_->fire();
    EXPECT_TRUE(m.isSampling());
    EXPECT_EQ(storage_->countersReads, 2);
    release.set_value();
    ASSERT_TRUE(applied.wait(5000));
    // The held sample's counters and stamp belong together: 20 MB over its 2 s.
    EXPECT_DOUBLE_EQ(find(m, "sdb")->rates.readBytesPerSecond, 10'000'000);
    // The pending sample may already have been applied during the wait above. wait() looks for a
    // further signal, so calling it unconditionally could time out although both had arrived.
    if (applied.size() < 2) {
        ASSERT_TRUE(applied.wait(5000));
    }
    EXPECT_EQ(storage_->countersReads, 3);
    // The pending one ran once, fully (the notification stayed due), and measured its own interval.
    EXPECT_EQ(storage_->diskReads, 2);
    // 40'000'000 bytes over the 2 s since the held sample's stamp. Had that sample been stamped on
    // completion, it would have shown 20'000'000 bytes over 4 s, or 5'000'000 B/s.
    EXPECT_DOUBLE_EQ(find(m, "sdb")->rates.readBytesPerSecond, 20'000'000);
    EXPECT_EQ(find(m, "sdb")->readHistory, (QList<double>{0, 10'000'000, 20'000'000}));
    QCoreApplication::processEvents();
    EXPECT_FALSE(m.isSampling());
    EXPECT_EQ(storage_->countersReads, 3);
    // The hook refers to the local held, while storage_ belongs to the fixture and outlives this
    // function.
    storage_->duringMounts = nullptr;
}

TEST_F(DriveMonitorTest, VolumeRefreshKeepsRatesHistoriesAndOrder) {
    DriveMonitor m;
    sample(m);
    clock_->advance(1);
    addRead("sdb", 3'000'000);
    sample(m);
    const QList<Drive> before = m.drives();
    {
        std::lock_guard l(storage_->lock());
        storage_->volumeList[0].label = "RENAMED";
        storage_->volumeList[0].availableBytes = 5;
    }
    QSignalSpy applied(&m, &DriveMonitor::drivesChanged);
    m.refreshVolumes();
    ASSERT_TRUE(applied.wait(5000));
    ASSERT_EQ(m.drives().size(), before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        EXPECT_EQ(m.drives()[i].bsdName, before[i].bsdName);
        EXPECT_EQ(m.drives()[i].rates, before[i].rates);
        EXPECT_EQ(m.drives()[i].readHistory, before[i].readHistory);
    }
    EXPECT_EQ(find(m, "sdb")->volumes.front().name, "RENAMED");
    EXPECT_EQ(find(m, "sdb")->volumes.front().freeBytes, 5u);
    EXPECT_EQ(storage_->diskReads, 1);
}

TEST_F(DriveMonitorTest, StartStopAndStateKept) {
    DriveMonitor m;
    QSignalSpy applied(&m, &DriveMonitor::drivesChanged);
    // With an hour's interval the timer stays out of the test, so each start accounts for one
    // immediate sample. That is why the history holds two entries after the second start.
    m.start(3600);
    EXPECT_TRUE(m.isRunning());
    EXPECT_DOUBLE_EQ(m.interval(), 3600);
    ASSERT_TRUE(applied.wait(5000));
    m.stop();
    EXPECT_FALSE(m.isRunning());
    EXPECT_EQ(m.drives().size(), 2);
    // Started again: the watch is not installed twice and the histories continue.
    m.start(3600);
    ASSERT_TRUE(applied.wait(5000));
    EXPECT_EQ(storage_->watchCount, 1);
    EXPECT_EQ(find(m, "sdb")->readHistory.size(), 2);
    m.stop();
}

TEST(DriveOrder, InternalThenBusierThenNameIgnoringCase) {
    auto drive = [](const char* name, bool internal, double rate) {
        Drive d;
        d.bsdName = name;
        d.name = name;
        d.isInternal = internal;
        d.rates.readBytesPerSecond = rate;
        return d;
    };
    // "Idle" leads as the internal drive despite its zero rate. The others follow by rate, 5e7,
    // 2e6 and 1e6, and the two at 0 by name; a case-sensitive comparison would put "Media" before
    // "backup".
    QList<Drive> drives{drive("Media", false, 0), drive("one", false, 1e6), drive("Busy", false, 5e7),
                        drive("Idle", true, 0),   drive("backup", false, 0), drive("two", false, 2e6)};
    DriveMonitor::driveOrder(drives);
    QStringList order;
    for (const Drive& d : drives) order << d.name;
    EXPECT_EQ(order, (QStringList{"Idle", "Busy", "two", "one", "backup", "Media"}));
}

namespace {

// Counts full enumerations over the real reader.
class CountingStorage final : public platform::BlockStorage {
public:
    platform::linux_::SysfsBlockStorage real;
    // Atomic because disks() is called off the test thread while the test reads the count.
    std::atomic<int> diskReads{0};
    std::vector<platform::BlockDisk> disks() override {
        ++diskReads;
        return real.disks();
    }
    QHash<QString, platform::BlockCounters> counters() override { return real.counters(); }
    std::vector<platform::MountedVolume> volumes() override { return real.volumes(); }
    QSet<QString> mountedDevices() override { return real.mountedDevices(); }
    std::optional<QString> systemName() override { return real.systemName(); }
    std::unique_ptr<Watch> watchChanges(std::function<void()> cb) override { return real.watchChanges(std::move(cb)); }
};

} // namespace

// Inside a mount namespace of its own (the test runs itself again under `unshare -rm`), a real tmpfs
// mount reaches the watcher through the mount table and makes the next sample a full one.
TEST(DriveMonitorLive, ARealMountTriggersAFullEnumeration) {
    // The variable tells the two runs apart: the outer one only starts and judges the child, and
    // the child, where it is set, does the work further down. Without it the child would launch
    // another child.
    if (qEnvironmentVariableIsEmpty("KESTROVA_MOUNT_NAMESPACE")) {
        // A trial with the same unshare options; a missing tool or a kernel that refuses them
        // leads to a skip, not a failure.
        if (QProcess::execute("unshare", {"-rm", "true"}) != 0) GTEST_SKIP() << "no unprivileged mount namespaces here";
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KESTROVA_MOUNT_NAMESPACE", "1");
        child.setProcessEnvironment(env);
        child.start("unshare", {"-rm", QCoreApplication::applicationFilePath(),
                                "--gtest_filter=DriveMonitorLive.ARealMountTriggersAFullEnumeration"});
        ASSERT_TRUE(child.waitForFinished(60000));
        const QString out = QString::fromLocal8Bit(child.readAllStandardOutput() + child.readAllStandardError());
        EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
        // Exit code 0 alone would not do, since a filter that matches no test can also end with 0.
        EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
        return;
    }
    auto storage = std::make_shared<CountingStorage>();
    platform::ScopedPort<platform::BlockStorage> port(storage);
    DriveMonitor m;
    QSignalSpy applied(&m, &DriveMonitor::drivesChanged);
    m.start(3600);
    ASSERT_TRUE(applied.wait(5000));
    EXPECT_FALSE(m.drives().isEmpty());
    const int afterFirst = storage->diskReads;
    m.refresh();
    ASSERT_TRUE(applied.wait(5000));
    ASSERT_EQ(storage->diskReads, afterFirst);

    QTemporaryDir dir;
    ASSERT_EQ(::mount("none", dir.path().toLocal8Bit().constData(), "tmpfs", 0, nullptr), 0) << strerror(errno);
    // No refresh was asked for and the timer is an hour away, so this signal has to come from the
    // mount watch.
    ASSERT_TRUE(applied.wait(5000));
    EXPECT_EQ(storage->diskReads, afterFirst + 1);
    ::umount(dir.path().toLocal8Bit().constData());
    // Unmounting changes the mount table too, so another full sample follows. It also has to
    // happen before dir is destroyed, as a directory cannot be removed while it is a mount point.
    ASSERT_TRUE(applied.wait(5000));
    EXPECT_EQ(storage->diskReads, afterFirst + 2);
    m.stop();
}

TEST(DriveProbesOnFixtures, IdentitiesAndVolumesOfTheLayout) {
    platform::linux_::SysfsBlockStorage storage(QStringLiteral(KESTROVA_FIXTURES "/block-layout"));
    const auto ids = disks::readDriveIdentities(storage);
    // Identities do not depend on counters: sda is among these four, although the monitor leaves
    // it out in the next test.
    ASSERT_EQ(ids.size(), 4);
    EXPECT_EQ(ids["nvme0n1"].name, "Samsung SSD 980 PRO 1TB");
    EXPECT_EQ(ids["sdb"].name, "SanDisk Cruzer Blade");
    EXPECT_EQ(ids["sda"].name, "WDC WD40EFRX-68N");
    EXPECT_EQ(ids["sda"].medium, disks::DriveMedium::rotational);
    EXPECT_EQ(ids["sdb"].bus, disks::DriveBus::usb);
    EXPECT_FALSE(ids["sdb"].isInternal);
    EXPECT_EQ(ids["loop3"].bus, disks::DriveBus::virtual_);

    const auto volumes = disks::readDriveVolumes(storage);
    QStringList keys = volumes.keys();
    keys.sort();
    // The volume on the looping dm stack belongs to no drive.
    EXPECT_EQ(keys, (QStringList{"loop3", "nvme0n1", "sdb"}));
    QStringList names;
    for (const auto& v : volumes["nvme0n1"]) names << v.name;
    EXPECT_EQ(names.front(), "Fedora Linux");
    EXPECT_EQ(names.size(), 4);
    EXPECT_EQ(volumes["sdb"].front().name, "USB STICK");
    EXPECT_EQ(volumes["sdb"].front().mountPoint, "/media/me/USB STICK");
    EXPECT_EQ(volumes["loop3"].front().name, "image");
}

TEST(DriveMonitorOnFixtures, PublishedDrivesOfBothTrees) {
    struct Case {
        const char* tree;
        QStringList drives;
        qint64 images;
        QString firstVolume;
    };
    const Case cases[] = {
        // This machine's virtio disk is a drive, never a disk image.
        {"block-host", {"vda"}, 0, "Debian GNU/Linux"},
        // The SATA disk reports no counters, so it is not shown; the disk image is only counted.
        {"block-layout", {"nvme0n1", "sdb"}, 1, "Fedora Linux"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tree);
        // Declared before the monitor inside the loop, so each monitor is destroyed while the port
        // for its tree is still installed.
        platform::ScopedPort<platform::BlockStorage> port(
            std::make_shared<platform::linux_::SysfsBlockStorage>(QStringLiteral(KESTROVA_FIXTURES "/") + c.tree));
        DriveMonitor m;
        QSignalSpy applied(&m, &DriveMonitor::drivesChanged);
        m.refresh();
        ASSERT_TRUE(applied.wait(5000));
        QStringList names;
        for (const Drive& d : m.drives()) names << d.bsdName;
        EXPECT_EQ(names, c.drives);
        EXPECT_EQ(m.diskImageCount(), c.images);
        ASSERT_FALSE(m.drives().front().volumes.isEmpty());
        EXPECT_EQ(m.drives().front().volumes.front().name, c.firstVolume);
        // The block-host drive goes by its first volume's name, the fallback for a drive that has
        // no name of its own.
        EXPECT_EQ(m.drives().front().displayName(), c.tree == QString("block-host") ? c.firstVolume
                                                                                    : QString("Samsung SSD 980 PRO 1TB"));
    }
}
