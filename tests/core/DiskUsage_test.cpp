/*
 * Checks disk usage measurement at three depths: splitting paths into batches, parsing
 * NUL-separated size records, and measuring real files end to end. The end-to-end tests install a
 * FakeSpawner through ScopedPort before measuring, then read its spawn count to see how many
 * processes the batches led to. Expected sizes come from a separate lstat walk over the same tree,
 * so the table is held against what the file system reports.
 */
#include "core/DiskUsage.h"

#include "TestEnv.h"
#include "platform/Port.h"
#include "platform/fake/FakeSpawner.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include <set>
#include <sys/stat.h>

using namespace kestrova::core;
using kestrova::platform::ScopedPort;
using kestrova::platform::Spawner;
using kestrova::platform::fake::FakeSpawner;

namespace {

// What du -sk reports, from the block counts lstat gives: each inode once, rounded up to whole KiB.
std::uint64_t allocatedBytes(const QString& path) {
    // Holds a count of 512-byte blocks, the unit of st_blocks, until the return line turns it into
    // bytes. One block gives (512 + 1023) / 1024 = 1 KiB, so 1,024.
    std::uint64_t bytes512 = 0;
    std::set<std::pair<dev_t, ino_t>> seen;
    const auto add = [&](const QString& p) {
        struct stat info {};
        if (::lstat(QFile::encodeName(p).constData(), &info) != 0) return;
        if (seen.insert({info.st_dev, info.st_ino}).second)
            bytes512 += static_cast<std::uint64_t>(info.st_blocks);
    };
    // The iterator yields only what lies below the path, so the path itself is added first; for a
    // plain file that is the whole sum.
    add(path);
    QDirIterator it(path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        add(it.next());
    return (bytes512 * 512 + 1023) / 1024 * 1024;
}

DiskUsageTable measure(const QStringList& paths) {
    return measureDiskUsage(paths).result();
}

} // namespace

TEST(DiskUsage, BatchesByCountThenBytesInOrder) {
    QStringList shortPaths;
    for (int i = 0; i < 450; ++i)
        shortPaths << QStringLiteral("/p%1").arg(i);
    const auto byCount = diskUsageBatches(shortPaths);
    ASSERT_EQ(byCount.size(), 3);
    EXPECT_EQ(byCount[0].size(), 200);
    EXPECT_EQ(byCount[1].size(), 200);
    EXPECT_EQ(byCount[2], shortPaths.mid(400));

    // 2,000-byte paths: 131 × 2,001 = 262,131 fits, a 132nd would pass 262,144.
    const QStringList longPaths(150, QChar('/') + QString(1999, QChar('a')));
    const auto byBytes = diskUsageBatches(longPaths);
    ASSERT_EQ(byBytes.size(), 2);
    EXPECT_EQ(byBytes[0].size(), 131);
    EXPECT_EQ(byBytes[1].size(), 19);

    // One path above the byte limit still gets a batch to itself, and its neighbours keep their
    // order around it.
    const QString huge = QChar('/') + QString(300000, QChar('h'));
    const auto alone = diskUsageBatches({"/a", huge, "/b"});
    ASSERT_EQ(alone.size(), 3);
    EXPECT_EQ(alone[1], QStringList{huge});
    EXPECT_TRUE(diskUsageBatches({}).isEmpty());
}

TEST(DiskUsage, ParsesNulRecordsAtTheFirstTab) {
    // Signed, non-numeric, tabless and empty records are mixed in; "+3" counts as a number, while
    // "-5" is dropped. The literal is split before "5" and "1" because a digit straight after \0
    // would join the octal escape and swallow the separator.
    const QByteArray output = QByteArrayLiteral("12\t/a\0+3\t/b\0-5\t/c\0abc\t/d\0notab\0\0"
                                                "5\t/odd\tname\nwith newline \0"
                                                "1\t/a\0");
    const auto sizes = parseDiskUsageOutput(output);
    EXPECT_EQ(sizes.size(), 3);
    EXPECT_EQ(sizes.value("/a"), 1024u); // seen again: the later figure wins
    EXPECT_EQ(sizes.value("/b"), 3072u);
    EXPECT_EQ(sizes.value("/odd\tname\nwith newline "), 5120u);
    EXPECT_EQ(parseDiskUsageOutput("12\t/a").value("/a"), 12288u);
    // 2^54 × 1,024 is 2^64, one more than 64 bits can hold, so the record is dropped instead of
    // wrapping to 0.
    EXPECT_TRUE(parseDiskUsageOutput("18014398509481984\t/too-big\0").isEmpty()); // 2^54 KiB
}

TEST(DiskUsage, AgreesWithStatOnARealTreeWithOddNames) {
    QTemporaryDir dir;
    const QString root = dir.path();
    const QStringList names = {"plain",     "with space", "tab\there", "new\nline", "-starts-with-dash",
                               "trailing ", "caf\u00e9"};
    QStringList paths;
    // Sizes run 0, 3,000, 12,000, 39,000 and so on, so a figure assigned to the wrong name would
    // show.
    int size = 0;
    for (const QString& name : names) {
        const QString path = root + QChar('/') + name;
        ASSERT_TRUE(kestrova::test::writeFile(path, QByteArray(size, 'x')));
        size = size * 3 + 3000;
        paths << path;
    }
    const QString folder = root + QStringLiteral("/folder");
    ASSERT_TRUE(
        kestrova::test::writeFile(folder + QStringLiteral("/inner/deep.bin"), QByteArray(200000, 'd')));
    ASSERT_TRUE(kestrova::test::writeFile(folder + QStringLiteral("/top.txt"), "t"));
    paths << folder << QStringLiteral("relative/path") << root + QStringLiteral("/missing");

    auto spawner = std::make_shared<FakeSpawner>();
    ScopedPort<Spawner> port(spawner);
    const DiskUsageTable table = measure(paths);
    EXPECT_EQ(spawner->spawnCount, 1);
    // Ten paths go in and eight come out: the seven named files and the folder. The relative and
    // missing paths get no entry, and they don't cost the others theirs.
    EXPECT_EQ(table.size(), names.size() + 1);
    for (const QString& path : paths.first(names.size() + 1))
        EXPECT_EQ(table.value(path), allocatedBytes(path)) << path.toStdString();
    EXPECT_GT(table.value(folder), 200000u);
    EXPECT_FALSE(table.contains("relative/path"));
    EXPECT_FALSE(table.contains(root + QStringLiteral("/missing")));
}

TEST(DiskUsage, ManyPathsRunAsThreeProcessesAndNoneForNothing) {
    QTemporaryDir dir;
    QStringList paths;
    for (int i = 0; i < 450; ++i) {
        paths << dir.filePath(QStringLiteral("f%1").arg(i));
        ASSERT_TRUE(kestrova::test::writeFile(paths.last(), "x"));
    }
    auto spawner = std::make_shared<FakeSpawner>();
    ScopedPort<Spawner> port(spawner);
    EXPECT_TRUE(measure({}).isEmpty());
    EXPECT_TRUE(measure({QStringLiteral("not/absolute")}).isEmpty());
    EXPECT_EQ(spawner->spawnCount, 0);
    // 450 paths split into 200, 200 and 50. Index 449 sits in the last batch, which shows that its
    // results reach the merged table too.
    const DiskUsageTable table = measure(paths);
    EXPECT_EQ(spawner->spawnCount, 3);
    EXPECT_EQ(table.size(), 450);
    EXPECT_EQ(table.value(paths[449]), allocatedBytes(paths[449]));
}

TEST(DiskUsage, ToolThatCannotRunGivesAnEmptyTable) {
    auto spawner = std::make_shared<FakeSpawner>();
    spawner->nothingExecutable = true;
    ScopedPort<Spawner> port(spawner);
    QStringList paths;
    for (int i = 0; i < 250; ++i)
        paths << QStringLiteral("/tmp");
    EXPECT_TRUE(measure(paths).isEmpty());
    EXPECT_EQ(spawner->spawnCount, 0);
}
