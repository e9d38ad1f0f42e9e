/*
 * Checks the process sweep: CPU shares, names, grouping by application and ranking. A sweep takes
 * the baseline of the one before and returns rows plus a new baseline, so most tests sweep, change
 * the table or the clock, and sweep again with the first result's baseline. CPU shares come from
 * the difference between two cumulative counters, and identities are carried over in the baseline
 * while pid, start time and short name agree. The fixture replaces table, clock and identity
 * lookup with fakes; later tests read fixture trees and finally the live system, where ps and the
 * scheduler's own figures serve as references.
 */
#include "core/ProcessAppIdentity.h"
#include "core/ProcessEnumerator.h"

#include "platform/Clock.h"
#include "platform/Port.h"
#include "platform/fake/FakeAppIdentity.h"
#include "platform/fake/FakeProcessTable.h"
#include "platform/linux/DesktopAppIdentity.h"
#include "platform/linux/ProcProcessTable.h"

#include <QFile>
#include <QProcess>
#include <QSet>
#include <QThread>
#include <algorithm>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace kestrova::core;
using namespace kestrova::platform;

namespace {

// A monotonic clock that moves only when told to.
class StepClock final : public Clock {
public:
    // Wall time stands still; the sweeps are timed by steady() alone, which starts at zero.
    QDateTime now() const override { return QDateTime::fromMSecsSinceEpoch(0, Qt::UTC); }
    std::chrono::steady_clock::time_point steady() const override { return at_; }
    void advance(double seconds) {
        // Fractional seconds do not convert to the clock's whole ticks implicitly, so the cast is
        // needed; it cuts off anything below one tick.
        at_ += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(seconds));
    }

private:
    std::chrono::steady_clock::time_point at_{};
};

// Names are cached by path outside the fixture, so the cache is emptied on both sides of a test.
// The fakes are declared before the ports that take them, because members are initialized in that
// order.
class SweepTest : public testing::Test {
protected:
    void SetUp() override { clearAppIdentityCache(); }
    void TearDown() override { clearAppIdentityCache(); }

    std::shared_ptr<fake::FakeProcessTable> table = std::make_shared<fake::FakeProcessTable>();
    std::shared_ptr<StepClock> clock = std::make_shared<StepClock>();
    std::shared_ptr<fake::FakeAppIdentity> ids = std::make_shared<fake::FakeAppIdentity>();
    ScopedPort<ProcessTable> tablePort{table};
    ScopedPort<Clock> clockPort{clock};
    ScopedPort<AppIdentity> idsPort{ids};
};

// The pointer leads into the sample's own list, so the sample must outlive it; calling this on a
// temporary would leave it dangling. Null means that the sweep has no row for the pid.
const ProcessSample* find(const ProcessEnumerator::Sample& s, qint32 pid) {
    const auto it =
        std::find_if(s.processes.begin(), s.processes.end(), [&](const auto& p) { return p.id == pid; });
    return it == s.processes.end() ? nullptr : &*it;
}

ProcessSample proc(qint32 id, double cpu, QString name = QStringLiteral("p"),
                   std::optional<QUrl> bundle = {}) {
    // Fields not set here, the start time among them, keep their defaults; the ranking tests below
    // need only pid and share.
    ProcessSample p;
    p.id = id;
    p.cpu = cpu;
    p.name = std::move(name);
    p.bundleURL = std::move(bundle);
    p.memoryBytes = 100;
    return p;
}

} // namespace

TEST_F(SweepTest, SharesOfOneCoreSinceThePreviousSweep) {
    struct Case {
        const char* what;
        int cores;
        quint64 before, after; // cumulative nanoseconds
        double elapsed;
        double want;
    };
    const Case cases[] = {
        {"half a core", 4, 0, 500'000'000, 1.0, 50},
        {"one and a half cores", 4, 1'000'000'000, 2'500'000'000, 1.0, 150},
        {"capped at one core", 1, 1'000'000'000, 2'500'000'000, 1.0, 100},
        {"0.2 s is too recent", 4, 0, 100'000'000, 0.2, 0},
        {"counter went back", 4, 2'000'000'000, 1'000'000'000, 1.0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        table->processes.clear();
        table->cores = c.cores;
        table->add(10, "busy", c.before, 4096);
        // An empty baseline stands for the very first sweep: there is nothing to subtract from, so
        // the share is 0, but the counters are recorded for the next one.
        const auto first = ProcessEnumerator::sample({});
        ASSERT_EQ(first.processes.size(), 1);
        EXPECT_EQ(first.processes[0].cpu, 0); // no earlier measurement
        ASSERT_TRUE(first.baseline.date);

        clock->advance(c.elapsed);
        // The same entry is edited in place, so pid and start time still match the baseline and
        // the difference counts.
        table->processes[10].task->cpuNanos = c.after;
        const auto second = ProcessEnumerator::sample(first.baseline);
        ASSERT_EQ(second.processes.size(), 1);
        EXPECT_DOUBLE_EQ(second.processes[0].cpu, c.want);
        EXPECT_EQ(second.processes[0].memoryBytes, 4096u);
        // Even a sweep too soon after the last replaces the baseline.
        EXPECT_EQ(second.baseline.processes.value(10).time, c.after);
        EXPECT_EQ(*second.baseline.date, clock->steady());
    }
}

TEST_F(SweepTest, ProcessesThatCannotBeReadAreLeftOut) {
    table->add(1, "init", 0, 1);
    table->add(7, "gone").task.reset(); // ended between listing and reading
    const auto s = ProcessEnumerator::sample({});
    ASSERT_EQ(s.processes.size(), 1);
    EXPECT_EQ(s.processes[0].id, 1);
    EXPECT_FALSE(s.baseline.processes.contains(7));
}

TEST_F(SweepTest, ASuccessorOnTheSamePidStartsFromZero) {
    table->add(10, "old", 1'000'000'000);
    const auto first = ProcessEnumerator::sample({});
    clock->advance(1.0);
    // Judged by pid and name alone this would be the old process with 0.5 s of work in one second,
    // a share of 50. The start time differs from the fake's usual 1000, so the earlier counter is
    // not used.
    table->add(10, "old", 1'500'000'000).task->startTime = 5555; // another process took the id
    const auto second = ProcessEnumerator::sample(first.baseline);
    EXPECT_EQ(second.processes[0].cpu, 0);
    // Rows carry the start time, so what is chosen from the first sweep can be told from the successor.
    EXPECT_EQ(first.processes[0].startTime, 1000u);
    EXPECT_EQ(second.processes[0].listed(), (ListedProcess{10, 5555}));
}

TEST_F(SweepTest, IdentityIsReusedWhileTheShortNameStays) {
    table->add(20, "editor").exe = "/opt/editor/bin/editor";
    ids->byPath.insert(
        QStringLiteral("/opt/editor/bin/editor"),
        AppEntry{QStringLiteral("Editor"), QUrl::fromLocalFile("/usr/share/applications/editor.desktop")});
    const auto first = ProcessEnumerator::sample({});
    EXPECT_EQ(first.processes[0].command, QStringLiteral("editor"));
    EXPECT_EQ(first.processes[0].name, QStringLiteral("Editor"));
    // The length is given because the stored bytes end in a NUL, which the constructor would
    // otherwise take as the end of the text and leave out.
    EXPECT_EQ(first.baseline.processes.value(20).identity.commandBytes, QByteArray("editor\0", 7));

    // With the cache and the fake's entries both gone, the baseline is the only place "Editor" can
    // still come from. The unchanged lookup count shows that nobody asked again.
    clearAppIdentityCache();
    ids->byPath.clear();
    const int lookups = ids->lookups;
    const auto second = ProcessEnumerator::sample(first.baseline);
    EXPECT_EQ(second.processes[0].name, QStringLiteral("Editor")); // not looked up again
    EXPECT_EQ(ids->lookups, lookups);

    // A new short name makes the carried identity invalid. The lookup now finds no entry for the
    // path, so the name falls back to the file name "editor", not to the short name "renamed".
    table->processes[20].name = "renamed";
    const auto third = ProcessEnumerator::sample(second.baseline);
    EXPECT_EQ(third.processes[0].command, QStringLiteral("renamed"));
    EXPECT_EQ(third.processes[0].name, QStringLiteral("editor")); // the executable's name now
    EXPECT_FALSE(third.processes[0].bundleURL);
}

TEST_F(SweepTest, AReusedPidWithAnotherStartTimeGetsItsOwnIdentity) {
    const QUrl toolA = QUrl::fromLocalFile("/usr/share/applications/a.desktop");
    const QUrl toolB = QUrl::fromLocalFile("/usr/share/applications/b.desktop");
    ids->byPath.insert(QStringLiteral("/opt/a/python3"), AppEntry{QStringLiteral("Tool A"), toolA});
    ids->byPath.insert(QStringLiteral("/opt/b/python3"), AppEntry{QStringLiteral("Tool B"), toolB});
    table->add(40, "python3").exe = "/opt/a/python3";
    const auto first = ProcessEnumerator::sample({});
    EXPECT_EQ(first.processes[0].name, QStringLiteral("Tool A"));

    // The same short name under the same pid, but another program that started later.
    auto& successor = table->add(40, "python3");
    // Pid and short name both match the baseline here, so the start time set below is the one
    // thing that keeps "Tool A" from being carried over.
    successor.exe = "/opt/b/python3";
    successor.task->startTime = 9999;
    const auto second = ProcessEnumerator::sample(first.baseline);
    EXPECT_EQ(second.processes[0].name, QStringLiteral("Tool B"));
    EXPECT_EQ(second.processes[0].bundleURL, toolB);

    // The pid changed hands again between the sweep and the lookup: the path read is not that process's.
    EXPECT_EQ(listedProcessAppIdentity(40, 1234, QStringLiteral("python3")),
              (AppIdentityValue{QStringLiteral("python3"), std::nullopt}));
    // With the start time the table holds, the path belongs to the process asked about and its
    // entry is returned. Once the process is gone there is no path to read, and the answer carries
    // no URL even though this very path was resolved a moment ago.
    EXPECT_EQ(listedProcessAppIdentity(40, 9999, QStringLiteral("python3")).second, toolB);
    table->processes.erase(40);
    EXPECT_EQ(listedProcessAppIdentity(40, 9999, QStringLiteral("python3")).second, std::nullopt);
}

TEST_F(SweepTest, UnreadableNamesAreResolvedAgainEverySweep) {
    // Without a short name the pid stands in for it. The stored bytes stay empty, so the next
    // sweep cannot mistake the placeholder for a known name and picks up "late" as soon as it is
    // readable.
    table->add(30, "x").name.reset();
    const auto first = ProcessEnumerator::sample({});
    EXPECT_EQ(first.processes[0].command, QStringLiteral("pid 30"));
    EXPECT_EQ(first.processes[0].name, QStringLiteral("pid 30"));
    EXPECT_TRUE(first.baseline.processes.value(30).identity.commandBytes.isEmpty());
    table->processes[30].name = "late";
    EXPECT_EQ(ProcessEnumerator::sample(first.baseline).processes[0].command, QStringLiteral("late"));
}

TEST_F(SweepTest, GroupsByApplicationThenByName) {
    // Processes with a desktop entry are grouped by its path, the others by name. The two editor
    // programs differ in short name and executable but share one entry, so they make one row of
    // 1000 + 500 = 1500 bytes; the three shells have no entry and meet under "zsh" with 10 + 20 +
    // 30 = 60.
    const QUrl editor = QUrl::fromLocalFile("/usr/share/applications/editor.desktop");
    table->add(1, "editor", 0, 1000).exe = "/opt/editor/bin/editor";
    table->add(2, "editor-helper", 0, 500).exe = "/opt/editor/bin/helper";
    table->add(3, "zsh", 0, 10).exe = "/bin/zsh";
    table->add(4, "zsh", 0, 20).exe = "/bin/zsh";
    table->add(5, "zsh", 0, 30).exe = "/bin/zsh";
    table->add(6, "distnoted").exe = "/usr/sbin/distnoted";
    ids->byPath.insert("/opt/editor/bin/editor", AppEntry{QStringLiteral("Editor"), editor});
    ids->byPath.insert("/opt/editor/bin/helper", AppEntry{QStringLiteral("Editor"), editor});

    const auto sweep = ProcessEnumerator::sample({});
    EXPECT_EQ(find(sweep, 6)->name, QStringLiteral("distnoted"));
    EXPECT_FALSE(find(sweep, 6)->bundleURL);
    const auto apps = groupAppUsages(sweep.processes);
    ASSERT_EQ(apps.size(), 3);
    EXPECT_EQ(apps[0].id, editor.path());
    EXPECT_EQ(apps[0].name, QStringLiteral("Editor"));
    EXPECT_EQ(apps[0].pids, (QList<qint32>{1, 2}));
    // Each pid keeps its start time in the group, so a later quit can tell the grouped process
    // from a successor on the same pid.
    EXPECT_EQ(apps[0].listed(), (QList<ListedProcess>{{1, 1000}, {2, 1000}}));
    EXPECT_EQ(apps[0].memoryBytes, 1500u);
    EXPECT_EQ(apps[1].id, QStringLiteral("zsh"));
    EXPECT_FALSE(apps[1].bundleURL);
    EXPECT_EQ(apps[1].processCount, 3);
    EXPECT_EQ(apps[1].memoryBytes, 60u);
}

TEST(ProcessEnumeratorFixtures, SweepsFixtureTrees) {
    // There is no fixture class here, so the cache is emptied by hand at both ends. The identity
    // port spans both blocks, while each table port ends with its block and makes room for the
    // next tree.
    clearAppIdentityCache();
    ScopedPort<AppIdentity> ids(std::make_shared<linux_::DesktopAppIdentity>(
        QStringList{QStringLiteral(KESTROVA_FIXTURES "/desktop-basic")}));
    {
        ScopedPort<ProcessTable> table(
            std::make_shared<linux_::ProcProcessTable>(QStringLiteral(KESTROVA_FIXTURES "/proc-basic")));
        const auto s = ProcessEnumerator::sample({});
        ASSERT_EQ(s.processes.size(), 4); // the two kernel threads are not processes
        const auto web = find(s, 100);
        ASSERT_NE(web, nullptr);
        EXPECT_EQ(web->command, QStringLiteral("Web Content"));
        EXPECT_EQ(web->name, QStringLiteral("Example Editor"));
        EXPECT_TRUE(web->bundleURL);
        EXPECT_EQ(find(s, 200)->name, QStringLiteral("bash"));
        EXPECT_EQ(find(s, 1)->name, QStringLiteral("systemd")); // no readable executable: the short name
    }
    {
        // Truncated and garbage stat lines, a vanished pid and an unreadable stat: swept without them.
        ScopedPort<ProcessTable> table(
            std::make_shared<linux_::ProcProcessTable>(QStringLiteral(KESTROVA_FIXTURES "/proc-bad")));
        // Sweeping twice also puts a baseline taken from the damaged tree to use; the entries that
        // could not be read must not come back through it.
        const auto first = ProcessEnumerator::sample({});
        const auto second = ProcessEnumerator::sample(first.baseline);
        ASSERT_EQ(second.processes.size(), 1);
        EXPECT_EQ(second.processes[0].id, 10);
        EXPECT_EQ(second.baseline.processes.size(), 1);
    }
    clearAppIdentityCache();
}

TEST(ProcessRanking, SharesEqualToOneDecimalRankByIdentifier) {
    // Shares are rounded first and compared after. Unlike a "close enough" test, this keeps
    // equality transitive, which std::sort needs from its comparison.
    EXPECT_TRUE(rankProcesses(proc(5, 12.26), proc(9, 12.34))); // both 12.3: lower pid first
    EXPECT_FALSE(rankProcesses(proc(9, 12.34), proc(5, 12.26)));
    EXPECT_TRUE(rankProcesses(proc(9, 12.36), proc(5, 12.34)));    // 12.4 above 12.3
    EXPECT_TRUE(rankProcesses(proc(9, 0.05), proc(5, 0.04)));      // halves round away from zero
    EXPECT_TRUE(rankProcesses(proc(1, std::nan("")), proc(2, 0))); // not finite ranks as 0
    // Infinity counts as 0 just like NaN, so 0.05, rounded to 0.1, ranks above it despite the
    // higher pid.
    EXPECT_TRUE(rankProcesses(proc(2, 0.05), proc(1, std::numeric_limits<double>::infinity())));

    // Rounded, the shares are 12.3, 12.3, 50.0 and 0.0: pid 7 leads, 5 and 9 tie and go by pid,
    // and 3 comes last.
    QList<ProcessSample> ps{proc(9, 12.34), proc(5, 12.26), proc(7, 50), proc(3, 0)};
    std::sort(ps.begin(), ps.end(), rankProcesses);
    QList<qint32> order;
    for (const auto& p : ps)
        order << p.id;
    EXPECT_EQ(order, (QList<qint32>{7, 5, 9, 3}));

    // Applications follow the same rule with their text id as the tie-breaker: both shares round
    // to 12.3, and "bash" sorts before "zsh".
    AppUsage a, b;
    a.id = QStringLiteral("zsh");
    a.cpu = 12.26;
    b.id = QStringLiteral("bash");
    b.cpu = 12.34;
    EXPECT_TRUE(rankAppUsages(b, a));
    EXPECT_FALSE(rankAppUsages(a, b));
}

TEST(ProcessEnumeratorLive, ListsThisProcessAndAgreesWithPs) {
    const auto pids = ProcessEnumerator::listPIDs();
    EXPECT_NE(std::find(pids.begin(), pids.end(), static_cast<qint32>(::getpid())), pids.end());

    // Other tests start and end processes meanwhile, so ps runs between two sweeps: processes alive
    // through both must be in its list, and its list must lie within 5 % of what the sweeps saw (or two
    // processes, on a machine so idle that one short-lived process is more than 5 %).
    const auto before = ProcessEnumerator::sample({});
    QProcess ps;
    ps.start(QStringLiteral("ps"),
             {QStringLiteral("-e"), QStringLiteral("-o"), QStringLiteral("pid=,ppid=")});
    ASSERT_TRUE(ps.waitForFinished(10000));
    const auto after = ProcessEnumerator::sample(before.baseline);

    // ps lists kernel threads too: they are kthreadd (pid 2) and its children.
    QSet<qint32> listedByPs;
    for (const QByteArray& line : ps.readAllStandardOutput().split('\n')) {
        // The columns are padded with spaces, so the line is simplified before it is split. The
        // empty piece after the last newline then has one field, not two, and is skipped.
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() == 2 && f[0] != "2" && f[1] != "2" && f[0].toInt() != ps.processId())
            listedByPs.insert(f[0].toInt());
    }
    QSet<qint32> seenBefore, seenAfter;
    for (const auto& p : before.processes)
        seenBefore.insert(p.id);
    for (const auto& p : after.processes)
        seenAfter.insert(p.id);
    // intersect and unite change the set they are called on, so each works on a copy and the two
    // originals stay intact for the next line.
    const QSet<qint32> throughout = QSet<qint32>(seenBefore).intersect(seenAfter);
    const QSet<qint32> either = QSet<qint32>(seenBefore).unite(seenAfter);
    for (const qint32 pid : throughout)
        EXPECT_TRUE(listedByPs.contains(pid)) << pid;
    const double n = listedByPs.size();
    // With 100 processes the lower bound is min(95, 98) = 95, so the 5 % decides; with 20 it is
    // min(19, 18) = 18, so the two processes do. The upper bound mirrors this: 20 gives max(21,
    // 22) = 22.
    EXPECT_GE(n, std::min(0.95 * throughout.size(), throughout.size() - 2.0));
    EXPECT_LE(n, std::max(1.05 * either.size(), either.size() + 2.0));

    const auto self = find(after, static_cast<qint32>(::getpid()));
    ASSERT_NE(self, nullptr);
    EXPECT_GT(self->memoryBytes, 0u);
}

// Time the scheduler has run a process, in seconds: its own account, independent of the tick counts.
static double scheduledSeconds(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/schedstat").arg(pid));
    // The caller can tell a file that cannot be opened from a process that has not run yet, since
    // a real time is never negative. The first field is in nanoseconds, hence the division.
    if (!f.open(QIODevice::ReadOnly)) return -1;
    return f.readAll().split(' ').value(0).toDouble() / 1e9;
}

TEST(ProcessEnumeratorLive, ABusyChildUsesAboutOneCore) {
    QProcess child;
    // The loop uses shell builtins only, so the work is charged to this one pid and not to
    // short-lived children.
    child.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
    ASSERT_TRUE(child.waitForStarted());
    const auto pid = static_cast<qint32>(child.processId());
    // The readings are nested: wall time starts first and ends last, with the scheduler's figures
    // inside it and the two sweeps innermost. Both shares therefore cover nearly the same stretch
    // of time.
    const auto wallStart = std::chrono::steady_clock::now();
    const double runStart = scheduledSeconds(pid);
    const auto first = ProcessEnumerator::sample({});
    QThread::msleep(1000);
    const auto second = ProcessEnumerator::sample(first.baseline);
    const double runEnd = scheduledSeconds(pid);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    // The loop has no end of its own. It is stopped before the checks, so a failing ASSERT does
    // not return with a core still busy.
    child.kill();
    child.waitForFinished();
    const auto busy = find(second, pid);
    ASSERT_NE(busy, nullptr);
    ASSERT_GE(runStart, 0);
    // On a machine whose cores are all taken the loop gets less than one; the figure must still be
    // what the scheduler gave it. Clock ticks and the few milliseconds between readings make up the slack.
    const double given = (runEnd - runStart) / wall * 100.0;
    EXPECT_NEAR(busy->cpu, given, 10.0);
    // One clock tick as a percentage of the one second between sweeps: at 100 ticks per second it
    // is 1, which allows a reading of up to 101.
    const double tick = 100.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
    EXPECT_LE(busy->cpu, 100.0 + tick);
    // Only a child that really got most of a core can be held to a fixed minimum; on a crowded
    // machine the comparison with the scheduler's figure has to do.
    if (given >= 90.0) {
        EXPECT_GE(busy->cpu, 80.0);
    }
}
