#include "platform/linux/ProcSelfProbe.h"

#include "health/HealthIssue.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

using kestrova::platform::linux_::ProcSelfProbe;

TEST(ProcSelfProbe, FixtureTrees) {
    ProcSelfProbe probe(KESTROVA_FIXTURES "/health/proc-self");
    // 23 threads, of which the software renderer's two rasterisers and Mesa's disk-cache queue are the
    // graphics driver's, not the program's.
    EXPECT_EQ(probe.threads(), 20);
    EXPECT_EQ(probe.openFiles(), 4);
    // The footprint is the status counts: the tree's smaps_rollup, which would say 90,000 + 1,024 kB, is
    // never read, since reading it walks the page tables.
    EXPECT_EQ(probe.footprintBytes(), (1000ull + 24) * 1024);
    // No smaps_rollup at all changes nothing; a hidden placeholder file is still an entry.
    ProcSelfProbe fallback(KESTROVA_FIXTURES "/health/proc-nosmaps");
    EXPECT_EQ(fallback.footprintBytes(), (1000ull + 24) * 1024);
    ProcSelfProbe missing("/nonexistent/kestrova");
    EXPECT_EQ(missing.threads(), 0);
    EXPECT_EQ(missing.openFiles(), 0);
    EXPECT_EQ(missing.footprintBytes(), 0u);
}

// An idle program on a 64-processor machine under the software renderer: the driver's 64 rasterisers,
// its 64 unnamed pool threads (bearing the program's own name) and a queue are left out; the main thread,
// Qt's and the program's named threads stay, and the watch finds nothing to report.
TEST(ProcSelfProbe, SixtyFourDriverThreadsLeaveAnIdleProgramHealthy) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int tid = 4000;
    auto task = [&](const std::string& comm) {
        const QString folder = dir.filePath(QStringLiteral("task/%1").arg(tid++));
        ASSERT_TRUE(QDir().mkpath(folder));
        std::ofstream(QFile::encodeName(folder + QStringLiteral("/comm")).toStdString()) << comm << "\n";
    };
    task("kestrova"); // the main thread
    for (const char* own : {"Thread (pooled)", "Thread (pooled)", "QDBusConnection", "QQmlThread", "gmain", "gdbus",
                            "Kestrova.health", "shell.watchdog", "QXcbEventQueue"})
        task(own);
    for (int i = 0; i < 64; ++i) task("llvmpipe-" + std::to_string(i));
    for (int i = 0; i < 64; ++i) task("kestrova");
    task("kestrov:disk$0");
    std::ofstream(QFile::encodeName(dir.filePath(QStringLiteral("status"))).toStdString())
        << "Name:\tkestrova\nUmask:\t0022\nThreads:\t" << (tid - 4000) << "\n";

    ProcSelfProbe probe(QFile::encodeName(dir.path()).toStdString());
    EXPECT_EQ(probe.threads(), 10);
    EXPECT_EQ(probe.poolThreads(), 2);
    kestrova::health::HealthReading reading;
    reading.threads = probe.threads();
    EXPECT_TRUE(kestrova::health::evaluateHealth({reading}).isEmpty());
}

// Our own process: 40 idle threads and 1,600 open descriptors show up as such.
TEST(ProcSelfProbeLive, AgreesWithWhatThisProcessHolds) {
    ProcSelfProbe probe;
    const auto baseThreads = probe.threads();
    const auto baseFiles = probe.openFiles();
    ASSERT_GT(baseThreads, 0);
    ASSERT_GT(probe.footprintBytes(), 0u);

    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    int named = 0;
    std::vector<std::thread> threads;
    // Named, as the program names every thread it starts: an unnamed one is a library's.
    for (int i = 0; i < 40; ++i)
        threads.emplace_back([&] {
            ::pthread_setname_np(::pthread_self(), "test.idle");
            std::unique_lock lock(m);
            ++named;
            cv.notify_all();
            cv.wait(lock, [&] { return release; });
        });
    {
        // Until a thread has taken its name it still carries the program's, and counts as a library's.
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return named == 40; });
    }
    EXPECT_GE(probe.threads(), baseThreads + 40);
    {
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    for (auto& t : threads) t.join();

    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    if (limit.rlim_max < 2000) GTEST_SKIP() << "hard descriptor limit below 2,000";
    const rlimit saved = limit;
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 65536);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    std::vector<int> fds;
    for (int i = 0; i < 1600; ++i) fds.push_back(::dup(0));
    EXPECT_EQ(probe.openFiles(), baseFiles + 1600);
    for (int fd : fds) ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &saved);
}
