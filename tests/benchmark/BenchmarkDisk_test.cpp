/*
 * Checks the scratch file behind the disk benchmark: making it, filling it, reading it in order
 * and at random, and removing it. The FakeDisk tests put a fake DirectFileIO behind the port,
 * script its free space and failures, then read its counters and recorded offsets; the last test
 * makes the real Linux calls. BenchmarkDisk opens and fills the file in its constructor and throws
 * on failure, which openFailure turns into a value. A read returns a pair: a checksum that grows
 * by 7 per read here, and the bytes (sequential) or reads (random) done.
 */
#include "benchmark/BenchmarkDisk.h"
#include "platform/DirectFileIO.h"
#include "platform/Port.h"
#include "platform/fake/FakeDirectFileIO.h"

#include <gtest/gtest.h>

#include "QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kestrova::benchmark;
using kestrova::platform::DirectFileIO;
using kestrova::platform::ScopedPort;
using kestrova::platform::fake::FakeDirectFileIO;

namespace {

constexpr std::int64_t MiB = 1 << 20;

struct FakeDisk : ::testing::Test {
    std::shared_ptr<FakeDirectFileIO> io = std::make_shared<FakeDirectFileIO>();
    // Declared after io because members are initialised in order and the port takes the finished
    // fake.
    ScopedPort<DirectFileIO> port{io};
};

// Opens a disk and drops it at once: nullopt means the constructor succeeded and the disk is
// already destroyed again, otherwise the thrown failure is returned for its fields to be compared.
std::optional<BenchmarkDisk::Failure> openFailure(std::int64_t size) {
    try {
        BenchmarkDisk disk(size);
        return std::nullopt;
    } catch (const BenchmarkDisk::Failure& failure) {
        return failure;
    }
}

} // namespace

TEST_F(FakeDisk, FreeSpaceMustExceedTheFileAndItsHeadroom) {
    // The limit itself is refused: with a headroom of 536,870,912 bytes a 4 MiB file needs
    // 541,065,216, and one byte more than that is enough.
    const std::uint64_t needed = 4 * MiB + BenchmarkDisk::headroom;
    io->available = needed;
    auto refused = openFailure(4 * MiB);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->kind, BenchmarkDisk::Failure::Kind::notEnoughSpace);
    EXPECT_EQ(refused->needed, needed);
    EXPECT_EQ(io->opens, 0); // found before anything is created
    io->available = needed + 1;
    EXPECT_FALSE(openFailure(4 * MiB));

    // A filesystem that cannot be asked has no room; the suite's own file needs 805,306,368 bytes.
    io->available.reset();
    refused = openFailure(268'435'456);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->available, 0u);
    EXPECT_EQ(refused->needed, 805'306'368u);
    // The text counts in decimal megabytes, so 805,306,368 bytes read as 805.3 and not as 768.
    EXPECT_EQ(refused->description(), QStringLiteral("Needs 805.3 MB of free space; only 0 bytes available."));
}

TEST_F(FakeDisk, TheFolderIsMadeBeforeTheSpaceCheck) {
    io->available = 0;
    // The disk is refused for lack of space, yet the folder was requested once, which fixes the
    // order of the two steps.
    EXPECT_TRUE(openFailure(MiB));
    EXPECT_EQ(io->folderRequests, 1);
    EXPECT_TRUE(io->folders.begin()->endsWith(QStringLiteral("/com.vond.Kestrova/benchmark")));
}

TEST_F(FakeDisk, FillsWithThePatternAndReadsItBack) {
    BenchmarkDisk disk(268'435'456);
    EXPECT_TRUE(disk.url().endsWith(QStringLiteral("/com.vond.Kestrova/benchmark/scratch.bin")));
    const std::string& file = io->files.at(disk.descriptor());
    ASSERT_EQ(file.size(), 268'435'456u);
    // The bytes checked fit 31 * i + 7: index 0 gives 7, 1 gives 38 and 3 gives 100. Modulo 256
    // this is 7 again at multiples of 256, so a block-aligned read starts with 7.
    EXPECT_EQ(static_cast<std::uint8_t>(file[0]), 7);
    EXPECT_EQ(static_cast<std::uint8_t>(file[1]), 38);
    EXPECT_EQ(static_cast<std::uint8_t>(file[3]), 100);
    // Direct I/O can demand an aligned buffer as well as aligned offsets.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(disk.chunk()) % 4096, 0u);

    // 256 MiB in reads of 4 MiB makes 64 reads, and 64 * 7 = 448.
    EXPECT_EQ(disk.sequentialRead(), (WorkloadOutcome{448, 268'435'456}));
    // Drops the offsets of the sequential pass, so that index 0 below is the first random read.
    io->readOffsets.clear();
    EXPECT_EQ(disk.randomRead(20'000), (WorkloadOutcome{140'000, 20'000}));
    ASSERT_GE(io->readOffsets.size(), 3u);
    EXPECT_EQ(io->readOffsets[0], 6658 * 4096);
    EXPECT_EQ(io->readOffsets[1], 12982 * 4096);
    EXPECT_EQ(io->readOffsets[2], 18259 * 4096);
    io->readOffsets.clear();
    disk.randomRead(3); // the same blocks on every call
    EXPECT_EQ(io->readOffsets, (std::vector<std::int64_t>{6658 * 4096, 12982 * 4096, 18259 * 4096}));
}

TEST_F(FakeDisk, ReadsStopEarlyAtTheEndOrAnError) {
    BenchmarkDisk disk(16 * MiB);
    io->readEndsAt = 6 * MiB; // one full 4 MiB read, one of 2 MiB, then 0
    // Two reads brought data, so the checksum is 2 * 7 = 14, and the short one counts for the 2
    // MiB it returned.
    EXPECT_EQ(disk.sequentialRead(), (WorkloadOutcome{14, 6 * MiB}));
    io->readFails = true;
    EXPECT_EQ(disk.sequentialRead(), (WorkloadOutcome{0, 0}));
    EXPECT_EQ(disk.randomRead(10), (WorkloadOutcome{0, 0}));
    EXPECT_EQ(disk.randomRead(0), (WorkloadOutcome{0, 0}));

    io->readFails = false;
    BenchmarkDisk tiny(4096);
    io->readOffsets.clear();
    EXPECT_EQ(tiny.randomRead(5), (WorkloadOutcome{35, 5}));
    EXPECT_EQ(io->readOffsets, std::vector<std::int64_t>(5, 0)); // under 8 KiB: block 0 only
}

TEST_F(FakeDisk, FailuresLeaveNothingOpenAndSayWhy) {
    struct Case {
        const char* name;
        std::function<void(FakeDirectFileIO&)> arrange;
        QString description;
        // 0 when no descriptor was obtained, 1 when the failure came after the open.
        int closes;
    };
    const QList<Case> cases{
        {"open refused (a link in the file's place)", [](FakeDirectFileIO& f) { f.openError = ELOOP; },
         QStringLiteral("Could not create the scratch file: Too many levels of symbolic links."), 0},
        {"cache bypass refused", [](FakeDirectFileIO& f) { f.bypassError = EINVAL; },
         QStringLiteral("Could not create the scratch file: O_DIRECT unavailable: Invalid argument."), 1},
        {"write fails during the fill", [](FakeDirectFileIO& f) { f.writeFailsAt = 5 * MiB; },
         QStringLiteral("Disk I/O failed: could not populate the scratch file."), 1},
        {"flush fails", [](FakeDirectFileIO& f) { f.flushFails = true; },
         QStringLiteral("Disk I/O failed: could not populate the scratch file."), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fake for each case keeps the errors and counts of one case out of the next.
        auto fresh = std::make_shared<FakeDirectFileIO>();
        c.arrange(*fresh);
        ScopedPort<DirectFileIO> scoped(fresh);
        const auto failure = openFailure(16 * MiB);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->description(), c.description);
        EXPECT_EQ(fresh->closes, c.closes);
        // A constructor that throws hands its caller no object to close, so what it opened and
        // created must be undone before the failure gets out.
        EXPECT_TRUE(fresh->files.empty());
        EXPECT_EQ(fresh->removed.size(), 1); // the stale or empty file goes, once
    }
}

TEST_F(FakeDisk, ClosingTwiceDoesNothingTheSecondTime) {
    BenchmarkDisk disk(MiB);
    disk.close();
    disk.close();
    EXPECT_TRUE(disk.closed());
    EXPECT_EQ(io->closes, 1);
    EXPECT_EQ(io->removed.size(), 1);
    EXPECT_EQ(disk.sequentialRead(), (WorkloadOutcome{0, 0}));
}

// The real calls on the test's cache folder: the descriptor bypasses the page cache, the file is the
// owner's alone, a planted link is never followed, and closing removes the file.
TEST(LinuxDisk, DirectOwnerOnlyAndGoneAfterClose) {
    const QString path = BenchmarkDisk::scratchPath();
    QDir().mkpath(QFileInfo(path).path());
    const QString victim = QFileInfo(path).path() + QStringLiteral("/victim");
    {
        QFile v(victim);
        ASSERT_TRUE(v.open(QIODevice::WriteOnly));
        v.write("keep");
    }
    // symlink refuses a name that exists, so a return of 0 also shows that no earlier scratch file
    // lies there.
    ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(), QFile::encodeName(path).constData()), 0);
    const auto planted = openFailure(8 * MiB);
    // Space is checked before the open, so a full filesystem would fail here without the link ever
    // being tried.
    if (planted && planted->kind == BenchmarkDisk::Failure::Kind::notEnoughSpace)
        GTEST_SKIP() << "the test's filesystem has too little room: " << planted->description().toStdString();
    ASSERT_TRUE(planted);
    EXPECT_EQ(planted->kind, BenchmarkDisk::Failure::Kind::couldNotOpen);
    EXPECT_FALSE(QFileInfo(path).isSymLink()); // the link went, its target stayed
    QFile v(victim);
    ASSERT_TRUE(v.open(QIODevice::ReadOnly));
    EXPECT_EQ(v.readAll(), "keep");

    // An optional lets the disk be constructed inside the try and still be used after it.
    std::optional<BenchmarkDisk> disk;
    try {
        disk.emplace(8 * MiB);
    } catch (const BenchmarkDisk::Failure& failure) {
        // text is the bare cause; description() puts the sentence about the scratch file in front
        // of it, so the prefix is matched here.
        if (failure.text.startsWith(QStringLiteral("O_DIRECT unavailable")))
            GTEST_SKIP() << "this filesystem refuses direct I/O (tmpfs does): " << failure.description().toStdString();
        FAIL() << failure.description().toStdString();
    }
    QFile fdinfo(QStringLiteral("/proc/self/fdinfo/%1").arg(disk->descriptor()));
    ASSERT_TRUE(fdinfo.open(QIODevice::ReadOnly));
    // The kernel prints a descriptor's open flags in octal, hence the digit class here and the
    // base 8 below.
    const auto flags = QRegularExpression(QStringLiteral("flags:\\s*([0-7]+)")).match(QString::fromLatin1(fdinfo.readAll()));
    ASSERT_TRUE(flags.hasMatch());
    EXPECT_NE(flags.captured(1).toUInt(nullptr, 8) & O_DIRECT, 0u) << flags.captured(1).toStdString();
    struct stat s {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &s), 0);
    EXPECT_EQ(s.st_mode & 0777, 0600u);
    EXPECT_EQ(s.st_size, 8 * MiB);
    // Two reads of 4 MiB give 2 * 7 = 14, the same arithmetic as with the fake.
    EXPECT_EQ(disk->sequentialRead(), (WorkloadOutcome{14, 8 * MiB}));
    EXPECT_EQ(disk->randomRead(100).second, 100);
    disk->close();
    EXPECT_FALSE(QFileInfo::exists(path));
}
