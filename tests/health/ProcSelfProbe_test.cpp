#include "platform/linux/ProcSelfProbe.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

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
    EXPECT_EQ(probe.footprintBytes(), (90000ull + 1024) * 1024);
    // No smaps_rollup: the status fields stand in; a hidden placeholder file is still an entry.
    ProcSelfProbe fallback(KESTROVA_FIXTURES "/health/proc-nosmaps");
    EXPECT_EQ(fallback.footprintBytes(), (1000ull + 24) * 1024);
    ProcSelfProbe missing("/nonexistent/kestrova");
    EXPECT_EQ(missing.threads(), 0);
    EXPECT_EQ(missing.openFiles(), 0);
    EXPECT_EQ(missing.footprintBytes(), 0u);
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
    std::vector<std::thread> threads;
    for (int i = 0; i < 40; ++i)
        threads.emplace_back([&] {
            std::unique_lock lock(m);
            cv.wait(lock, [&] { return release; });
        });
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
