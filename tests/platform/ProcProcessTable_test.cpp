#include "platform/linux/ProcProcessTable.h"

#include "TestEnv.h"

#include <QDir>
#include <chrono>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <poll.h>
#include <gtest/gtest.h>
#include <set>
#include <sys/resource.h>
#include <sys/wait.h>
#include <ctime>
#include <thread>
#include <unistd.h>

using namespace kestrova::platform;
using namespace kestrova::platform::linux_;

namespace {

std::vector<qint32> pidsOf(const std::vector<ProcessReading>& rs) {
    std::vector<qint32> out;
    for (const auto& r : rs)
        out.push_back(r.pid);
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

TEST(ProcProcessTable, ParsesStatLines) {
    const auto s = ProcProcessTable::parseStat("42 (a) b) (c) S 1 42 42 0 -1 4194304 0 0 0 0 300 200 0 0 20 "
                                               "0 1 0 9876 1000 55 18446744073709551615 0\n");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->name, "a) b) (c"); // the name ends at the last ')'
    EXPECT_FALSE(s->kernelThread);
    EXPECT_EQ(s->utimeTicks, 300u);
    EXPECT_EQ(s->stimeTicks, 200u);
    EXPECT_EQ(s->startTicks, 9876u);
    EXPECT_EQ(s->rssPages, 55u);
    EXPECT_EQ(s->threads, 1u); // field 20

    EXPECT_FALSE(s->scheduling); // the line ends before the policy
    const auto k =
        ProcProcessTable::parseStat("2 (kthreadd) S 0 0 0 0 -1 2129984 0 0 0 0 1 0 0 0 20 0 1 0 25 0 0 0");
    ASSERT_TRUE(k);
    EXPECT_TRUE(k->kernelThread);

    // Nice (field 19) and policy (field 41) of a whole line; a malformed nice loses only those two.
    const std::string_view head = "9 (w) S 1 9 9 0 -1 4194304 0 0 0 0 3 2 0 0 39 ";
    const std::string_view tail = " 1 0 77 1000 5 18446744073709551615 1 1 0 0 0 0 0 0 0 0 0 0 17 3 99 2 0 0 0\n";
    const auto line = [&](std::string_view nice) { return std::string(head) + std::string(nice) + std::string(tail); };
    const auto rt = ProcProcessTable::parseStat(line("-5"));
    ASSERT_TRUE(rt);
    EXPECT_TRUE(rt->scheduling);
    EXPECT_EQ(rt->nice, -5);
    EXPECT_EQ(rt->policy, 2);
    EXPECT_EQ(rt->startTicks, 77u);
    const auto odd = ProcProcessTable::parseStat(line("x"));
    ASSERT_TRUE(odd);
    EXPECT_FALSE(odd->scheduling);
    EXPECT_EQ(odd->utimeTicks, 3u);

    for (const char* bad : {"", "1 (x", "1 x) S 1", "1 (x) S 1 1 1 0 -1 0 0 0 0 0 1 2",
                            "1 (x) SS 1 1 1 0 -1 0 0 0 0 0 1 2 0 0 20 0 1 0 5 0 3",
                            "1 (x) S 1 1 1 0 -1 0 0 0 0 0 a 2 0 0 20 0 1 0 5 0 3",
                            "1 (x) S 1 1 1 0 -1 0 0 0 0 0 18446744073709551616 2 0 0 20 0 1 0 5 0 3"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ProcProcessTable::parseStat(bad));
    }
}

TEST(ProcProcessTable, ListsTheFixtureWithoutKernelThreads) {
    ProcProcessTable table(QStringLiteral(KESTROVA_FIXTURES "/proc-basic"));
    auto listed = table.listPids();
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<qint32>{1, 100, 101, 200}));

    const auto all = table.readAll();
    EXPECT_EQ(pidsOf(all), listed);
    const auto web = std::find_if(all.begin(), all.end(), [](const auto& r) { return r.pid == 100; });
    ASSERT_NE(web, all.end());
    EXPECT_EQ(web->shortName, QByteArray("Web Content"));
    const quint64 hz = static_cast<quint64>(::sysconf(_SC_CLK_TCK));
    EXPECT_EQ(web->task.cpuNanos, 300 * 1'000'000'000ull / hz);
    EXPECT_EQ(web->task.residentBytes, 25600ull * static_cast<quint64>(::sysconf(_SC_PAGESIZE)));
    EXPECT_EQ(web->task.startTime, 5000u);
    // The sweep's readings, for the disk pass: the listed processes with their processor time and scheduling.
    const auto sweep = table.lastSweep();
    ASSERT_TRUE(sweep);
    std::vector<qint32> swept;
    for (const auto& p : sweep->processes) {
        swept.push_back(p.pid);
        if (p.pid == 100) {
            EXPECT_EQ(p.cpuNanos, web->task.cpuNanos);
        }
    }
    EXPECT_EQ(swept, listed);
    EXPECT_FALSE(ProcProcessTable(QStringLiteral(KESTROVA_FIXTURES "/proc-basic")).lastSweep()); // before any

    EXPECT_EQ(table.shortName(101), QByteArray("weird) name (x"));
    EXPECT_EQ(table.executablePath(100),
              QByteArray("/opt/Example Editor/bin/editor")); // " (deleted)" dropped
    EXPECT_FALSE(table.executablePath(1));
    EXPECT_EQ(table.appScope(100), QStringLiteral("app-gnome-org.example.Editor-4242.scope"));
    EXPECT_FALSE(table.appScope(200));
    EXPECT_EQ(table.commandLine(200), (QStringList{QStringLiteral("bash"), QStringLiteral("-l")}));
    EXPECT_FALSE(table.taskInfo(2)); // kernel thread
    // The proportional share from smaps_rollup: 1.5 MB resident, almost all of it a library shared with others.
    EXPECT_EQ(table.proportionalBytes(1), 103u * 1024);
    EXPECT_FALSE(table.proportionalBytes(100)); // damaged
    EXPECT_FALSE(table.proportionalBytes(200)); // unreadable (another user's, for an unprivileged reader)
}

TEST(ProcProcessTable, BadEntriesAreLeftOut) {
    // Truncated and garbage lines, a pid whose stat vanished, one that cannot be read and names that
    // are not pids: only the one sound process is listed.
    ProcProcessTable table(QStringLiteral(KESTROVA_FIXTURES "/proc-bad"));
    EXPECT_EQ(pidsOf(table.readAll()), std::vector<qint32>{10});
    EXPECT_EQ(table.listPids(), std::vector<qint32>{10});
    EXPECT_FALSE(table.taskInfo(15));
    EXPECT_FALSE(table.shortName(12));
}

TEST(ProcProcessTable, KernelThreadIdsTakenByUserProcessesAreListed) {
    // Kernel threads are remembered rather than read every sweep; an id a user process takes over must
    // still show up within a few sweeps, and at once when the id left /proc in between.
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString proc = root.path() + QStringLiteral("/proc");
    const auto stat = [&](int pid, const char* line) {
        ASSERT_TRUE(kestrova::test::writeFile(proc + QStringLiteral("/%1/stat").arg(pid), line));
    };
    stat(1, "1 (init) S 0 1 1 0 -1 4194560 0 0 0 0 5 5 0 0 20 0 1 0 1 0 100 0");
    stat(2, "2 (kthreadd) S 0 0 0 0 -1 2129984 0 0 0 0 1 0 0 0 20 0 1 0 25 0 0 0");
    stat(3, "3 (kworker/0:0) I 2 0 0 0 -1 69238880 0 0 0 0 0 0 0 0 20 0 1 0 26 0 0 0");
    ProcProcessTable table(root.path());
    EXPECT_EQ(pidsOf(table.readAll()), std::vector<qint32>{1});

    stat(2, "2 (sleep) S 1 2 2 0 -1 4194304 0 0 0 0 0 0 0 0 20 0 1 0 9000 0 40 0");
    ASSERT_TRUE(QDir(proc + QStringLiteral("/3")).removeRecursively());
    EXPECT_EQ(pidsOf(table.readAll()), std::vector<qint32>{1}); // pid 3 is forgotten
    stat(3, "3 (cat) S 1 3 3 0 -1 4194304 0 0 0 0 0 0 0 0 20 0 1 0 9100 0 40 0");
    EXPECT_EQ(pidsOf(table.readAll()), (std::vector<qint32>{1, 3}));
    std::vector<qint32> last;
    for (int i = 0; i < 10; ++i)
        last = pidsOf(table.readAll());
    EXPECT_EQ(last, (std::vector<qint32>{1, 2, 3}));
}

TEST(ProcProcessTable, AppScopeOfCgroupText) {
    struct Case {
        const char* text;
        std::optional<QString> want;
    };
    const Case cases[] = {
        {"0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-gnome-firefox-1234.scope\n",
         QStringLiteral("app-gnome-firefox-1234.scope")},
        {"0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-org.gnome.Nautilus@ab12.service/"
         "sub\n",
         QStringLiteral("app-org.gnome.Nautilus@ab12.service")},
        {"0::/user.slice/user-1000.slice/user@1000.service/app.slice/snap.firefox.firefox-1a2b.scope\n",
         QStringLiteral("snap.firefox.firefox-1a2b.scope")},
        {"0::/user.slice/user-1000.slice/session-2.scope\n", std::nullopt},
        {"1:name=systemd:/app-gnome-x-1.scope\n", std::nullopt}, // only the unified hierarchy counts
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ProcProcessTable::appScopeOf(c.text), c.want);
    }
}

TEST(ProcProcessTableLive, SignalRefusesAProcessWhoseStartTimeChanged) {
    ProcProcessTable table;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::pause();
        ::_exit(0);
    }
    const auto info = table.taskInfo(child);
    ASSERT_TRUE(info);
    EXPECT_EQ(table.sendSignal(child, SIGTERM, info->startTime + 1), ESRCH);
    EXPECT_EQ(::waitpid(child, nullptr, WNOHANG), 0); // still running

    EXPECT_EQ(table.sendSignal(child, SIGTERM, info->startTime), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_EQ(table.sendSignal(child, SIGTERM, std::nullopt), ESRCH); // reaped: nothing to signal
}

namespace {

// Children that wait on a pipe; writing a byte makes them exec `sleep`, closing it makes them exit.
struct Children {
    std::vector<pid_t> pids;
    int go[2] = {-1, -1};

    explicit Children(int n) {
        if (::pipe(go) != 0) return;
        for (int i = 0; i < n; ++i) {
            const pid_t c = ::fork();
            if (c == 0) {
                ::close(go[1]);
                char b = 0;
                if (::read(go[0], &b, 1) == 1) ::execl("/bin/sleep", "sleep", "60", nullptr);
                ::_exit(0);
            }
            if (c > 0) pids.push_back(c);
        }
        ::close(go[0]);
    }
    ~Children() {
        for (const pid_t c : pids) ::kill(c, SIGKILL);
        if (go[1] >= 0) ::close(go[1]);
        for (const pid_t c : pids) ::waitpid(c, nullptr, 0);
    }
    void end(pid_t c) {
        ::kill(c, SIGKILL);
        ::waitpid(c, nullptr, 0);
        std::erase(pids, c);
    }
};

// Descriptors open in this process; with a pid, those the table keeps for it (its stat or schedstat).
int openDescriptors(qint32 statOf = 0) {
    DIR* d = ::opendir("/proc/self/fd");
    if (!d) return -1;
    const std::string want = "/proc/" + std::to_string(statOf) + "/stat";
    const std::string wantSched = "/proc/" + std::to_string(statOf) + "/schedstat";
    int n = 0;
    while (const dirent* e = ::readdir(d)) {
        if (e->d_name[0] == '.' || std::atoi(e->d_name) == ::dirfd(d)) continue;
        if (!statOf) {
            ++n;
            continue;
        }
        char target[64] = {};
        const std::string link = std::string("/proc/self/fd/") + e->d_name;
        if (::readlink(link.c_str(), target, sizeof target - 1) > 0 && (want == target || wantSched == target)) ++n;
    }
    ::closedir(d);
    return n;
}

const ProcessReading* readingOf(const std::vector<ProcessReading>& rs, qint32 pid) {
    const auto it = std::find_if(rs.begin(), rs.end(), [&](const auto& r) { return r.pid == pid; });
    return it == rs.end() ? nullptr : &*it;
}

} // namespace

TEST(ProcProcessTableLive, KeptStatFilesFollowTheirProcesses) {
    const int openBefore = openDescriptors();
    {
        ProcProcessTable table;
        ASSERT_GT(table.heldFileLimit(), 0u); // the real /proc
        Children kids(3);
        ASSERT_EQ(kids.pids.size(), 3u);
        auto first = table.readAll();
        for (const pid_t c : kids.pids)
            ASSERT_TRUE(readingOf(first, c)) << c;
        const auto startOf = readingOf(first, kids.pids[0])->task.startTime;
        const QByteArray forkedName = *readingOf(first, kids.pids[0])->shortName;
        const auto keptOrFull = [&](pid_t c) {
            return openDescriptors(c) == 1 || table.heldFiles() == table.heldFileLimit();
        };
        for (const pid_t c : kids.pids)
            EXPECT_TRUE(keptOrFull(c)) << c;
        // A kept file reads what a fresh open reads.
        const auto again = table.readAll();
        for (const pid_t c : kids.pids) {
            const auto* kept = readingOf(again, c);
            const auto fresh = table.taskInfo(c);
            ASSERT_TRUE(kept && fresh) << c;
            EXPECT_EQ(kept->task.cpuNanos, fresh->cpuNanos);
            EXPECT_EQ(kept->task.residentBytes, fresh->residentBytes);
            EXPECT_EQ(kept->task.startTime, fresh->startTime);
        }

        // The kept files keep reading the processes as they are now: an exec renames its process.
        const char b[3] = {1, 1, 1};
        ASSERT_EQ(::write(kids.go[1], b, 3), 3);
        for (int i = 0; i < 200 && table.shortName(kids.pids[2]) != QByteArray("sleep"); ++i)
            QThread::msleep(10);
        const auto second = table.readAll();
        const auto* renamed = readingOf(second, kids.pids[2]);
        ASSERT_TRUE(renamed);
        EXPECT_EQ(renamed->shortName, QByteArray("sleep"));
        EXPECT_NE(forkedName, QByteArray("sleep"));

        // With fewer files allowed, the rest are read the slow way and nothing is left out.
        table.setHeldFileLimit(1);
        const auto third = table.readAll();
        EXPECT_LE(table.heldFiles(), 1u);
        for (const pid_t c : kids.pids)
            EXPECT_TRUE(readingOf(third, c)) << c;
        EXPECT_EQ(readingOf(third, kids.pids[0])->task.startTime, startOf);

        // An ended process is not listed, and its file is closed.
        table.setHeldFileLimit(ProcProcessTable::kMaxHeldFiles);
        table.readAll();
        const pid_t ended = kids.pids[1];
        EXPECT_TRUE(keptOrFull(ended));
        kids.end(ended);
        EXPECT_FALSE(readingOf(table.readAll(), ended));
        EXPECT_EQ(openDescriptors(ended), 0);
    }
    EXPECT_EQ(openDescriptors(), openBefore); // none left open by the table
}

// With no id handed out since the last sweep, the sweep reads the processes it knows without listing
// /proc: an ended one drops out, and a process is found again once the newest id moves. Every tenth sweep
// lists anyway. On the real newest id, a fork is always seen at the next sweep.
TEST(ProcProcessTableLive, WithNoNewIdTheKnownProcessesAreReadWithoutAListing) {
    ProcProcessTable table;
    ASSERT_GT(table.heldFileLimit(), 0u); // the real /proc
    quint64 newest = 1000;
    table.setNewestPidReader([&] { return std::optional<quint64>(newest); });
    Children kids(2);
    ASSERT_EQ(kids.pids.size(), 2u);
    const auto first = table.readAll();
    EXPECT_TRUE(table.listedLastSweep());
    const auto second = table.readAll();
    EXPECT_FALSE(table.listedLastSweep());
    // Nothing new can be read without a listing; another test's process may have ended in between.
    for (const auto& r : second)
        EXPECT_TRUE(readingOf(first, r.pid)) << r.pid;
    for (const pid_t c : kids.pids) {
        const auto* known = readingOf(second, c);
        const auto fresh = table.taskInfo(c);
        ASSERT_TRUE(known && fresh) << c;
        EXPECT_EQ(known->task.startTime, fresh->startTime);
    }

    const pid_t ended = kids.pids[0];
    kids.end(ended);
    const auto third = table.readAll();
    EXPECT_FALSE(table.listedLastSweep());
    EXPECT_FALSE(readingOf(third, ended));
    EXPECT_EQ(openDescriptors(ended), 0);
    EXPECT_TRUE(readingOf(third, kids.pids[0]));

    Children later(1);
    ASSERT_EQ(later.pids.size(), 1u);
    EXPECT_FALSE(readingOf(table.readAll(), later.pids[0])) << "the stand-in said no id was handed out";
    ++newest;
    EXPECT_TRUE(readingOf(table.readAll(), later.pids[0]));
    EXPECT_TRUE(table.listedLastSweep());
    int listings = 0;
    for (int i = 0; i < 10; ++i) {
        table.readAll();
        listings += table.listedLastSweep();
    }
    EXPECT_EQ(listings, 1);

    ProcProcessTable real;
    real.readAll();
    Children forked(1);
    ASSERT_EQ(forked.pids.size(), 1u);
    EXPECT_TRUE(readingOf(real.readAll(), forked.pids[0]));
    EXPECT_TRUE(real.listedLastSweep());
}

// A child that burns 40 ms of processor time each time a byte arrives on its pipe, on its main thread or
// on a second one while the main thread only waits, and answers on a second pipe once it has. It counts
// its own thread's processor time, not the clock, so a loaded machine only makes it slower.
struct Spinner {
    pid_t pid = -1;
    int go[2] = {-1, -1};
    int done[2] = {-1, -1};

    explicit Spinner(bool onSecondThread) {
        if (::pipe(go) != 0 || ::pipe(done) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            ::close(go[1]);
            ::close(done[0]);
            const auto serve = [in = go[0], out = done[1]] {
                const auto cpuNow = [] {
                    timespec ts{};
                    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
                    return ts.tv_sec * 1'000'000'000LL + ts.tv_nsec;
                };
                char b = 0;
                while (::read(in, &b, 1) == 1) {
                    const auto until = cpuNow() + 40'000'000LL;
                    while (cpuNow() < until) {}
                    if (::write(out, &b, 1) != 1) break;
                }
                ::_exit(0);
            };
            if (onSecondThread) {
                std::thread(serve).detach();
                for (;;) ::pause();
            }
            serve();
        }
        ::close(go[0]);
        ::close(done[1]);
        go[0] = done[1] = -1;
    }
    ~Spinner() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        for (const int fd : {go[1], done[0]})
            if (fd >= 0) ::close(fd);
    }
    void spin() const {
        const char b = 1;
        ASSERT_EQ(::write(go[1], &b, 1), 1);
        pollfd answer{done[0], POLLIN, 0};
        ASSERT_EQ(::poll(&answer, 1, 30'000), 1) << "the child did not burn its 40 ms in 30 s";
        char got = 0;
        ASSERT_EQ(::read(done[0], &got, 1), 1);
    }
};

TEST(ProcProcessTableLive, AProcessIsCarriedOverOnlyWhileItHasNotRun) {
    ProcProcessTable table;
    ASSERT_GT(table.heldFileLimit(), 0u);
    table.setHeldFileLimit(1 << 14); // room for the child's file behind every other process's
    for (const bool onSecondThread : {false, true}) {
        SCOPED_TRACE(onSecondThread ? "spinning on a second thread" : "spinning on its main thread");
        Spinner child(onSecondThread);
        ASSERT_GT(child.pid, 0);
        QThread::msleep(50); // started, and waiting
        const auto cpuOf = [&](const std::vector<ProcessReading>& rs) {
            const auto* r = readingOf(rs, child.pid);
            return r ? std::optional<quint64>(r->task.cpuNanos) : std::nullopt;
        };
        table.readAll();
        const auto before = cpuOf(table.readAll());
        ASSERT_TRUE(before);
        // A single-threaded process that waits is carried over, and watched through its schedstat.
        const std::size_t quietBefore = table.quietProcesses();
        if (!onSecondThread) {
            EXPECT_GE(quietBefore, 1u);
            EXPECT_EQ(openDescriptors(child.pid), 1);
        }
        // Once it has run, on either thread, its processor time is read again.
        child.spin();
        const auto after = cpuOf(table.readAll());
        ASSERT_TRUE(after);
        EXPECT_GE(*after, *before + 20'000'000) << "40 ms of processor time were not seen";
        const auto fresh = table.taskInfo(child.pid);
        ASSERT_TRUE(fresh);
        EXPECT_EQ(*after, fresh->cpuNanos);
    }
    // Carried-over readings grow no older than the refresh age: with none allowed, every line is read.
    table.setQuietRefresh(std::chrono::milliseconds(0));
    table.readAll();
    EXPECT_EQ(table.quietProcesses(), 0u);
}

TEST(ProcProcessTableLive, ResidentSizesAreThoseOfPs) {
    // The stat line's count is an estimate that trails the exact one by up to a few hundred kB.
    if (QStandardPaths::findExecutable(QStringLiteral("ps")).isEmpty()) GTEST_SKIP() << "no ps here";
    ProcProcessTable table;
    Children kids(3);
    ASSERT_EQ(kids.pids.size(), 3u);
    const char b[3] = {1, 1, 1};
    ASSERT_EQ(::write(kids.go[1], b, 3), 3);
    for (const pid_t c : kids.pids)
        for (int i = 0; i < 200 && table.shortName(c) != QByteArray("sleep"); ++i) QThread::msleep(10);
    QThread::msleep(100);
    const auto all = table.readAll();
    QStringList pids;
    for (const pid_t c : kids.pids) pids << QString::number(c);
    QProcess ps;
    ps.start(QStringLiteral("ps"), {"-o", "pid=,rss=", "-p", pids.join(',')});
    ASSERT_TRUE(ps.waitForFinished(5000));
    int compared = 0;
    for (const QString& line : QString::fromUtf8(ps.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split(' ', Qt::SkipEmptyParts);
        ASSERT_EQ(f.size(), 2) << line.toStdString();
        const auto* r = readingOf(all, f[0].toInt());
        ASSERT_TRUE(r) << f[0].toStdString();
        EXPECT_EQ(r->task.residentBytes, f[1].toULongLong() * 1024) << "pid " << f[0].toStdString();
        EXPECT_EQ(table.taskInfo(f[0].toInt())->residentBytes, r->task.residentBytes);
        ++compared;
    }
    EXPECT_EQ(compared, 3);
    EXPECT_EQ(ProcProcessTable::parseStatmResident("2345 454 380 5 0 90 0\n"), 454u);
    EXPECT_FALSE(ProcProcessTable::parseStatmResident("2345"));
    EXPECT_FALSE(ProcProcessTable::parseStatmResident("2345 x 1"));
}

TEST(ProcProcessTable, RunTimeIsTheFirstFieldOfSchedstatAndZeroIsNone) {
    const std::pair<const char*, std::optional<quint64>> cases[] = {
        {"123456789 5000 12\n", 123456789u}, {"0 0 0\n", std::nullopt}, {"", std::nullopt},
        {"12x 1 1\n", std::nullopt},         {"77", std::nullopt},         {"18446744073709551615 0 0\n", 18446744073709551615u},
    };
    for (const auto& [text, want] : cases)
        EXPECT_EQ(ProcProcessTable::parseRunNanos(text), want) << text;
}

TEST(ProcProcessTable, FixtureTreesKeepNoFiles) {
    // Only the kernel fails a read of an ended process's file; a fixture's files would read on.
    ProcProcessTable table(QStringLiteral(KESTROVA_FIXTURES "/proc-basic"));
    EXPECT_EQ(table.heldFileLimit(), 0u);
    table.readAll();
    EXPECT_EQ(table.heldFiles(), 0u);
}

// The files kept between sweeps stay within their budget however many processes run, and the processes
// beyond it are read all the same.
TEST(ProcProcessTableLive, KeptFilesStayWithinTheirBudgetWithManyProcesses) {
    ProcProcessTable table;
    EXPECT_LE(table.heldFileLimit(), ProcProcessTable::kMaxHeldFiles);
    Children kids(static_cast<int>(ProcProcessTable::kMaxHeldFiles) + 64);
    const int openBefore = openDescriptors(); // the children's pipe included
    ASSERT_EQ(kids.pids.size(), ProcProcessTable::kMaxHeldFiles + 64);
    for (int sweep = 0; sweep < 2; ++sweep) {
        const auto readings = table.readAll();
        EXPECT_LE(table.heldFiles(), ProcProcessTable::kMaxHeldFiles);
        EXPECT_LE(openDescriptors() - openBefore, static_cast<int>(ProcProcessTable::kMaxHeldFiles));
        for (const pid_t c : kids.pids)
            ASSERT_TRUE(readingOf(readings, c)) << c;
    }
}

TEST(ProcProcessTableLive, RunningOutOfDescriptorsLeavesNoProcessOut) {
    ProcProcessTable reference;
    reference.setHeldFileLimit(0);
    const auto listed = reference.readAll();

    ProcProcessTable table;
    table.setHeldFileLimit(1 << 20); // more than the descriptor limit below allows
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    struct rlimit low = saved;
    low.rlim_cur = static_cast<rlim_t>(openDescriptors() + 24);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    const auto first = table.readAll();
    const auto second = table.readAll();
    ::setrlimit(RLIMIT_NOFILE, &saved);
    // Other tests start and end processes meanwhile: every process listed before that outlived both
    // readings must be in each of them.
    const auto pids = [](const std::vector<ProcessReading>& readings) {
        std::set<qint32> set;
        for (const auto& r : readings) set.insert(r.pid);
        return set;
    };
    const std::set<qint32> inFirst = pids(first), inSecond = pids(second);
    std::size_t outlived = 0;
    for (const auto& r : listed) {
        if (::kill(r.pid, 0) != 0 && errno == ESRCH) continue;
        ++outlived;
        EXPECT_TRUE(inFirst.count(r.pid)) << "pid " << r.pid << " missing from the first reading";
        EXPECT_TRUE(inSecond.count(r.pid)) << "pid " << r.pid << " missing from the second reading";
    }
    EXPECT_GT(outlived, 0u);
    EXPECT_LE(table.heldFiles(), 24u); // never more than the room the limit left
}
