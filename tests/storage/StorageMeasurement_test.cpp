/*
 * Measures real folders in a temporary home and checks the sizes, the progress reports, the du
 * calls behind them and the reading of the volume. measureLocations works through its list in
 * groups of three and returns a future, while progress is delivered to a context object through
 * the event loop. A test therefore sees reports only when it processes events, and one test holds
 * them back on purpose. Where FakeSpawner is installed it records the arguments of each du run,
 * and the sizes still come from files on disk.
 */
#include "platform/Port.h"
#include "platform/fake/FakeSpawner.h"
#include "platform/fake/FakeStorageVolume.h"
#include "storage/StorageMeasurement.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

using namespace kestrova::storage;
using kestrova::core::ReclaimRank;
using kestrova::platform::ScopedPort;
using kestrova::platform::Spawner;
using kestrova::platform::UserFolders;
using kestrova::platform::VolumeCapacity;
using kestrova::platform::VolumeCapacityReading;
using kestrova::platform::fake::FakeSpawner;
using kestrova::platform::fake::FakeUserFolders;
using kestrova::platform::fake::FakeVolumeCapacity;

namespace {

// Labels the location with the last part of its path; rank and category play no part in measuring.
StorageLocation at(const QString& path) {
    return {path, QFileInfo(path).fileName(), StorageCategory::packages, ReclaimRank::rebuilds, {}, {}};
}

// Creates the folder with one file of the given length. The file closes on return, so its data is
// written out before du looks at it.
void fill(const QString& folder, int bytes) {
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile f(folder + "/data.bin");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(bytes, 'x'));
}

// Processes events while waiting, so queued progress reports arrive before the result is taken. If
// the time runs out the failure is recorded, and result() then still blocks until the future has
// one.
template <class T> T await(QFuture<T> future) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 60000));
    return future.result();
}

} // namespace

TEST(StorageMeasurement, MeasuresPresentFoldersInGroupsOfThreeWithTheRealDu) {
    QTemporaryDir home;
    const QString h = home.path();
    // Names du's line output would have broken: a trailing space and a newline.
    const QStringList present = {h + "/a", h + "/trailing ", h + "/new\nline", h + "/e"};
    for (const QString& p : present)
        fill(p, 50000);
    // The link points at a path that does not exist, so this location has to count as absent.
    QFile::link(h + "/gone", h + "/dangling");
    // Eight locations form the groups a, missing, trailing; x1, dangling, x2; and newline, e. The
    // first is partly present, the second not at all.
    const QList<StorageLocation> locations = {at(h + "/a"),         at(h + "/missing"),  at(h + "/trailing "),
                                              at(h + "/x1"),        at(h + "/dangling"), at(h + "/x2"),
                                              at(h + "/new\nline"), at(h + "/e")};
    auto folders = std::make_shared<FakeUserFolders>();
    folders->set.home = h;
    ScopedPort<UserFolders> scopedFolders(folders);
    auto spawner = std::make_shared<FakeSpawner>();
    ScopedPort<Spawner> scopedSpawner(spawner);

    QObject context;
    QList<std::pair<std::int64_t, std::int64_t>> reports;
    const StorageSnapshot s =
        await(measureLocations(locations, &context, [&](std::int64_t d, std::int64_t t) {
            reports.append({d, t});
        }));
    // The middle group has nothing present and still reports.
    EXPECT_EQ(reports, (QList<std::pair<std::int64_t, std::int64_t>>{{3, 8}, {6, 8}, {8, 8}}));
    // The map sorts its keys, so this is alphabetical order and not the order of the list.
    EXPECT_EQ(s.sizes.keys(), (QList<QString>{h + "/a", h + "/e", h + "/new\nline", h + "/trailing "}));
    // du -k reports whole KiB. 50000 bytes are a little over 48 KiB, so 48 * 1024 = 49152 is a
    // lower bound that does not depend on the block size of the filesystem.
    for (const QString& p : present)
        EXPECT_GE(s.sizes.value(p), 49152u) << p.toStdString();
    // One du per group with something present, kept to each folder's filesystem.
    const QList<QStringList> runs = spawner->spawnedArguments();
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs[0], (QStringList{"-sk", "-0", "-x", "--", h + "/a", h + "/trailing "}));
    EXPECT_EQ(runs[1], (QStringList{"-sk", "-0", "-x", "--", h + "/new\nline", h + "/e"}));
    EXPECT_EQ(s.volume.localSnapshotCount, 0);
    EXPECT_GT(s.volume.totalBytes, 0u);
    EXPECT_TRUE(s.takenAt.isValid());
}

TEST(StorageMeasurement, NeverWaitsOnTheMainThreadAndStopsWhenCancelled) {
    QTemporaryDir home;
    const QString h = home.path();
    QList<StorageLocation> locations;
    // Seven folders give the groups 3, 3 and 1, and so reports at 3, 6 and 7.
    for (int i = 0; i < 7; ++i) {
        fill(h + "/f" + QString::number(i), 10000);
        locations << at(h + "/f" + QString::number(i));
    }
    auto folders = std::make_shared<FakeUserFolders>();
    folders->set.home = h;
    ScopedPort<UserFolders> scopedFolders(folders);
    auto spawner = std::make_shared<FakeSpawner>();
    ScopedPort<Spawner> scopedSpawner(spawner);
    QObject context;
    QList<std::int64_t> reports;
    const auto record = [&](std::int64_t d, std::int64_t) { reports << d; };

    // As after the event loop has ended on quit: the main thread waits and delivers nothing. A progress
    // call that waited for it would never let the measurement end.
    QFuture<StorageSnapshot> quiet = measureLocations(locations, &context, record);
    // Sleeps without processing events, unlike await(). The limit turns a measurement that hangs
    // into a failed test.
    const QDeadlineTimer limit(30000);
    while (!quiet.isFinished() && !limit.hasExpired()) QThread::msleep(10);
    ASSERT_TRUE(quiet.isFinished());
    EXPECT_EQ(quiet.result().sizes.size(), 7);
    // The reports are queued for this thread and have had no chance to run yet.
    EXPECT_TRUE(reports.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(reports, (QList<std::int64_t>{3, 6, 7})) << "delivered afterwards, in order";

    // Cancelled while its first group is sized: no further du, no result, no report after the cancel.
    reports.clear();
    // The first measurement's du runs are already recorded, so only the increase after this point
    // counts.
    const qsizetype runsBefore = spawner->spawnedArguments().size();
    QFuture<StorageSnapshot> cancelled = measureLocations(locations, &context, record);
    cancelled.cancel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return cancelled.isFinished(); }, 30000));
    EXPECT_TRUE(cancelled.isCanceled());
    EXPECT_EQ(cancelled.resultCount(), 0);
    // One run is allowed, as the first group may have been started before the cancel took effect.
    EXPECT_LE(spawner->spawnedArguments().size() - runsBefore, 1);
    // Gives any report still queued the chance to arrive; even then none may get through.
    QCoreApplication::processEvents();
    EXPECT_TRUE(reports.isEmpty());
}

// With no locations there is no group to report, but the future must still finish with a usable
// snapshot.
TEST(StorageMeasurement, AnEmptyListReportsNothing) {
    QObject context;
    int reports = 0;
    const StorageSnapshot s =
        await(measureLocations({}, &context, [&](std::int64_t, std::int64_t) { ++reports; }));
    EXPECT_EQ(reports, 0);
    EXPECT_TRUE(s.sizes.isEmpty());
}

TEST(StorageMeasurement, VolumeFieldsThatCannotBeReadAreZero) {
    auto volume = std::make_shared<FakeVolumeCapacity>();
    ScopedPort<VolumeCapacity> scoped(volume);
    auto folders = std::make_shared<FakeUserFolders>();
    folders->set.home = "/home/a";
    ScopedPort<UserFolders> scopedFolders(folders);

    // Only the total is readable here. A missing value and a negative one both become 0, so -5
    // cannot wrap round to a huge unsigned number.
    volume->reading = VolumeCapacityReading{1000, std::nullopt, -5, std::nullopt};
    EXPECT_EQ(dataVolumeSpace(), (VolumeSpace{1000, 0, 0, 0, {}}));
    // The capacity is asked for the volume that holds the home folder.
    EXPECT_EQ(volume->askedFor, "/home/a");
    // No reading at all gives the same as a default VolumeSpace, with no separate error.
    volume->reading.reset();
    EXPECT_EQ(dataVolumeSpace(), (VolumeSpace{}));
}

// Two of the lines name a snapshot; the heading and the blank line must not be counted.
TEST(StorageMeasurement, CountsTimeMachineListingLines) {
    EXPECT_EQ(countTimeMachineListingLines(
                  "Snapshots for disk /:\ncom.apple.TimeMachine.2024-01-01-120000.local\n\n"
                  "com.apple.TimeMachine.2024-01-02-120000.local\n"),
              2);
    EXPECT_EQ(countTimeMachineListingLines(""), 0);
}

// Installs no fake for the volume, so the figures come from the real platform and can be set
// against df.
TEST(StorageMeasurementLive, DataVolumeSpaceAgreesWithDf) {
    QTemporaryDir home;
    auto folders = std::make_shared<FakeUserFolders>();
    folders->set.home = home.path();
    ScopedPort<UserFolders> scopedFolders(folders);
    const VolumeSpace space = dataVolumeSpace();

    QProcess df;
    // -B1 makes df print bytes, so the numbers need no conversion.
    df.start("df", {"-B1", "--output=size,avail", home.path()});
    ASSERT_TRUE(df.waitForFinished(10000));
    // One heading line, then one line with the two requested columns.
    const QStringList lines = QString::fromUtf8(df.readAllStandardOutput()).trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2);
    const QStringList fields = lines[1].simplified().split(' ');
    ASSERT_EQ(fields.size(), 2);
    // The size of the filesystem does not move between the reads, so it has to agree exactly,
    // while the free space is given a margin of 256 MiB.
    EXPECT_EQ(space.totalBytes, fields[0].toULongLong());
    // Other writers on the machine move the free space a little between the two reads.
    const double drift = double(space.availableBytes) - fields[1].toDouble();
    EXPECT_LT(std::abs(drift), 256.0 * 1024 * 1024);
    EXPECT_EQ(space.importantAvailableBytes, space.availableBytes);
}
