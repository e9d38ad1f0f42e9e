#include "platform/linux/ProcProcessIO.h"
#include "platform/linux/ProcProcessTable.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace kestrova;
using platform::ProcessIOStatus;

TEST(ProcProcessIO, ParsesIoAndTellsGoneFromFixture) {
    const auto parsed = platform::linux_::ProcProcessIO::parseIo(
        "rchar: 10\nwchar: 20\nsyscr: 1\nsyscw: 1\nread_bytes: 4096\nwrite_bytes: 8192\ncancelled_write_bytes: 0\n");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->first, 4096u);
    EXPECT_EQ(parsed->second, 8192u);
    EXPECT_FALSE(platform::linux_::ProcProcessIO::parseIo("rchar: 10\n"));

    platform::linux_::ProcProcessIO io(test::fixture("proc-io"));
    EXPECT_EQ(io.listPIDs(), (std::vector<qint32>{42})); // pid 2 is a kernel thread, not a process
    const auto r = io.read(42);
    ASSERT_EQ(r.status, ProcessIOStatus::ok);
    EXPECT_EQ(r.counters.readBytes, 1024u);
    EXPECT_EQ(r.counters.writeBytes, 2048u);
    // utime + stime of the whole thread group; the main thread's schedstat and the children's time
    // (cutime) stay out.
    const auto tick = 1'000'000'000ull / static_cast<quint64>(::sysconf(_SC_CLK_TCK));
    EXPECT_EQ(r.counters.cpuNanos, 200 * tick);
    EXPECT_EQ(r.counters.nice, 5);
    EXPECT_EQ(r.counters.policy, 3);
    EXPECT_EQ(io.read(43).status, ProcessIOStatus::gone);
    EXPECT_EQ(io.listPIDs(), (std::vector<qint32>{42})); // the second listing keeps the verdicts
}

// A pid's kernel-thread verdict is kept only while the pid stays listed: one that went and came back
// is looked at afresh.
TEST(ProcProcessIO, LooksAgainAtAPidThatLeftTheListing) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const auto writeStat = [&](quint64 flags) {
        QDir().mkpath(root.path() + "/proc/7");
        QFile f(root.path() + "/proc/7/stat");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("7 (w) S 2 0 0 0 -1 ") + QByteArray::number(flags) + " 0 0 0 0 1 1 0 0 20 0 1 0 100\n");
    };
    writeStat(0x00200000); // a kernel thread
    platform::linux_::ProcProcessIO io(root.path());
    EXPECT_TRUE(io.listPIDs().empty());
    QDir(root.path() + "/proc/7").removeRecursively();
    EXPECT_TRUE(io.listPIDs().empty());
    writeStat(0x00400100); // the pid again, now a process
    EXPECT_EQ(io.listPIDs(), (std::vector<qint32>{7}));
}

// Given the process sweep, a pass takes the processor time and scheduling from the sweep's last reading
// when that is newer than what the pass before took, and reads them itself otherwise.
TEST(ProcProcessIO, TakesEachNewSweepsReadingOnce) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QDir().mkpath(root.path() + "/proc/42");
    const auto write = [&](const char* name, const QByteArray& text) {
        QFile f(root.path() + "/proc/42/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    };
    const auto stat = [&](int utime, int nice) {
        write("stat", "42 (job) S 1 42 42 0 -1 4194304 0 0 0 0 " + QByteArray::number(utime) + " 0 0 0 25 " +
                          QByteArray::number(nice) + " 1 0 500 1000 5 18446744073709551615 1 1 0 0 0 0 0 0 0 0 0 "
                          "0 17 3 0 3 0 0 0\n");
    };
    write("io", "rchar: 1\nwchar: 1\nread_bytes: 512\nwrite_bytes: 1024\n");
    stat(100, 5);
    auto table = std::make_shared<platform::linux_::ProcProcessTable>(root.path());
    platform::linux_::ProcProcessIO io(root.path(), table);
    const auto tick = 1'000'000'000ull / static_cast<quint64>(::sysconf(_SC_CLK_TCK));
    const auto cpuOf = [&] {
        EXPECT_EQ(io.listPIDs(), (std::vector<qint32>{42}));
        const auto r = io.read(42);
        EXPECT_EQ(r.status, ProcessIOStatus::ok);
        EXPECT_EQ(r.counters.writeBytes, 1024u); // the bytes are always read
        EXPECT_EQ(r.counters.policy, 3);
        EXPECT_GE(r.counters.cpuAgeMs, 0);
        return r.counters.cpuNanos / tick;
    };
    EXPECT_EQ(cpuOf(), 100u); // no sweep yet: its own read
    table->readAll();
    stat(300, 5);
    EXPECT_EQ(cpuOf(), 100u); // the sweep's reading, not the file as it is now
    EXPECT_EQ(cpuOf(), 300u); // the same sweep again: read afresh
    table->readAll();
    stat(500, -3);
    EXPECT_EQ(cpuOf(), 300u);
    EXPECT_EQ(io.read(42).counters.nice, 5);

    // A pid first listed through a sweep: the listing after it, from /proc, keeps the sweep's verdict that
    // it is no kernel thread rather than reading its stat again.
    QDir().mkpath(root.path() + "/proc/43");
    QFile::copy(root.path() + "/proc/42/stat", root.path() + "/proc/43/stat");
    QFile::copy(root.path() + "/proc/42/io", root.path() + "/proc/43/io");
    table->readAll();
    EXPECT_EQ(io.listPIDs(), (std::vector<qint32>{42, 43}));
    QFile::remove(root.path() + "/proc/43/stat");
    QFile::copy(QStringLiteral(KESTROVA_FIXTURES "/proc-io/proc/2/stat"), root.path() + "/proc/43/stat");
    auto listed = io.listPIDs();
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<qint32>{42, 43}));
}

// A child whose two threads burn the processor and then end: the reader must count the whole thread
// group, threads that have exited included, as the child's own process clock does.
TEST(ProcProcessIOLive, ThreadGroupTimeAgreesWithTheChildsOwnClock) {
    int result[2], hold[2];
    ASSERT_EQ(::pipe(result), 0);
    ASSERT_EQ(::pipe(hold), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(result[0]);
        ::close(hold[1]); // else the parent closing its end would never reach this read
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(800);
        std::atomic<quint64> spins{0};
        auto burn = [&] {
            while (std::chrono::steady_clock::now() < until) spins.fetch_add(1, std::memory_order_relaxed);
        };
        std::thread a(burn), b(burn);
        a.join();
        b.join();
        timespec own {};
        ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &own);
        const quint64 nanos = quint64(own.tv_sec) * 1'000'000'000ull + quint64(own.tv_nsec);
        [[maybe_unused]] const auto written = ::write(result[1], &nanos, sizeof nanos);
        char c;
        [[maybe_unused]] const auto read = ::read(hold[0], &c, 1); // stay listed until the parent has read
        ::_exit(0);
    }
    ::close(result[1]);
    ::close(hold[0]);
    quint64 own = 0;
    const bool reported = ::read(result[0], &own, sizeof own) == sizeof own;
    platform::linux_::ProcProcessIO io;
    const auto r = io.read(pid);
    ::close(hold[1]);
    ::close(result[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);

    ASSERT_TRUE(reported);
    ASSERT_EQ(r.status, ProcessIOStatus::ok);
    // Even on a loaded machine the threads get a good share of their 0.8 s; the main thread got none.
    ASSERT_GT(own, 300'000'000u);
    // stat keeps whole clock ticks of utime and of stime: two ticks of slack, plus a little for
    // accounting that samples rather than measures.
    const double tick = 1e9 / static_cast<double>(::sysconf(_SC_CLK_TCK));
    EXPECT_NEAR(static_cast<double>(r.counters.cpuNanos), static_cast<double>(own), 2 * tick + 0.03 * own);
}
