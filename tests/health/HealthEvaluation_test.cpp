/*
 * Feeds hand-built reading histories to evaluateHealth and checks which issues come back, how
 * severe they are, in what order and with what wording. Small builders fill in just the fields a
 * rule looks at, and one table walks through the cases on both sides of each limit. Further tests
 * cover the order of equally severe issues, the conversion of stored numbers and names back to
 * enums, and the exact text of a journal line. Everything works on plain values, so no clock,
 * process or folder is involved.
 */
#include "health/HealthIssue.h"

#include <gtest/gtest.h>

using namespace kestrova::health;
using Kind = HealthIssue::Kind;

namespace {

// The fixed UTC time lets the journal test compare a whole line literally. All readings of a
// history built here share that time, so the growth cases depend on the order of the list, not on
// time passed. Ten threads lie well below the first limit of 32.
HealthReading reading(std::int64_t threads = 10) {
    HealthReading r;
    r.date = QDateTime(QDate(2026, 3, 1), QTime(9, 15), Qt::UTC);
    r.threads = threads;
    return r;
}

QList<HealthReading> threadHistory(std::initializer_list<std::int64_t> counts) {
    QList<HealthReading> history;
    for (auto c : counts) history.append(reading(c));
    return history;
}

// Each reading's threads with how many of them are pool workers.
QList<HealthReading> poolHistory(std::initializer_list<std::pair<std::int64_t, std::int64_t>> counts) {
    QList<HealthReading> history;
    for (auto [threads, pooled] : counts) {
        auto r = reading(threads);
        r.poolThreads = pooled;
        history.append(r);
    }
    return history;
}

// Threads stay at the default 10 in each reading, so a history from here can trip the footprint
// rule without a thread issue joining it.
QList<HealthReading> footprintHistory(std::initializer_list<std::uint64_t> bytes) {
    QList<HealthReading> history;
    for (auto b : bytes) {
        auto r = reading();
        r.footprintBytes = b;
        history.append(r);
    }
    return history;
}

// One row of the table. `issues` is compared index by index, so it must be listed in the order
// evaluateHealth returns. An empty `firstSummary` means the wording is not checked, not that the
// summary should be empty.
struct Expect {
    const char* name;
    QList<HealthReading> history;
    QList<std::pair<Kind, HealthSeverity>> issues;
    QString firstSummary;
};

} // namespace

TEST(HealthEvaluation, RulesAndBoundaries) {
    constexpr std::uint64_t mib = 1 << 20;
    const std::uint64_t base = 100 * mib;
    const std::uint64_t grown = base + 629145600;
    // Builds a history of one reading with a single change applied. One reading is too short for
    // the growth rules, which need six, so just the limits on current values can fire.
    auto single = [](auto change) {
        auto r = reading();
        change(r);
        return QList<HealthReading>{r};
    };
    // Growth is judged on threads minus pool workers. The first pool row leaves 9, 9, 9, 9, 9, 9,
    // 10, a rise of 1, though the raw count goes from 9 to 19. The second leaves 9, 11, 12, 13,
    // 14, 15, 17, a rise of 8, which is reported with that net figure. A single dip clears thread
    // growth, while the footprint rule forgives one drop but not two, and also needs the last
    // value to stay above the first.
    const QList<Expect> cases = {
        {"empty", {}, {}, {}},
        {"31 threads", threadHistory({31}), {}, {}},
        {"32 threads", threadHistory({32}), {{Kind::threadsHigh, HealthSeverity::watch}},
         "32 threads in use."},
        {"44 threads", threadHistory({44}), {{Kind::threadsHigh, HealthSeverity::degraded}}, {}},
        {"56 threads", threadHistory({56}), {{Kind::threadsHigh, HealthSeverity::critical}}, {}},
        {"growing", threadHistory({20, 22, 24, 26, 28, 28}), {{Kind::threadsGrowing, HealthSeverity::watch}},
         "Thread count has risen by 8 and never come back down."},
        // An idle program that opened one page: its pools' workers come with the work and go on their own.
        {"pool workers are not growth", poolHistory({{9, 0}, {10, 1}, {11, 2}, {11, 2}, {11, 2}, {11, 2}, {19, 9}}), {}, {}},
        {"lasting threads still grow", poolHistory({{9, 0}, {12, 1}, {14, 2}, {15, 2}, {16, 2}, {17, 2}, {19, 2}}),
         {{Kind::threadsGrowing, HealthSeverity::watch}}, "Thread count has risen by 8 and never come back down."},
        {"growing needs six", threadHistory({20, 22, 24, 26, 28}), {}, {}},
        {"one dip", threadHistory({20, 22, 21, 24, 26, 29}), {}, {}},
        {"critical hides growth", threadHistory({40, 44, 48, 52, 56, 56}), {{Kind::threadsHigh, HealthSeverity::critical}}, {}},
        {"footprint one drop", footprintHistory({base, base + mib, base, base + 2 * mib, base + 3 * mib, grown}),
         {{Kind::footprintGrowing, HealthSeverity::watch}}, "Memory use has grown by 600 MB and is not coming back."},
        {"footprint two drops", footprintHistory({base, base + mib, base, base + 2 * mib, base + mib, grown}), {}, {}},
        {"footprint back to first", footprintHistory({base, grown, grown, grown, grown, base}), {}, {}},
        {"stall 3.99", single([](auto& r) { r.mainStallSeconds = 3.99; }), {}, {}},
        {"stall 4.0", single([](auto& r) { r.mainStallSeconds = 4.0; }), {{Kind::mainThreadStalled, HealthSeverity::degraded}},
         "The interface stopped responding for 4 seconds."},
        {"stall 15", single([](auto& r) { r.mainStallSeconds = 15.0; }), {{Kind::mainThreadStalled, HealthSeverity::critical}}, {}},
        {"1499 files", single([](auto& r) { r.openFiles = 1499; }), {}, {}},
        {"1500 files", single([](auto& r) { r.openFiles = 1500; }), {{Kind::filesHigh, HealthSeverity::watch}},
         "1500 files or sockets are open."},
        {"7999 files", single([](auto& r) { r.openFiles = 7999; }), {{Kind::filesHigh, HealthSeverity::watch}}, {}},
        {"8000 files", single([](auto& r) { r.openFiles = 8000; }), {{Kind::filesHigh, HealthSeverity::critical}}, {}},
        {"11 queued", single([](auto& r) { r.childrenQueued = 11; }), {}, {}},
        {"12 queued", single([](auto& r) { r.childrenQueued = 12; r.childrenRunning = 6; }),
         {{Kind::subprocessBacklog, HealthSeverity::degraded}}, "12 system commands are waiting; 6 are running."},
        {"most severe first", single([](auto& r) { r.threads = 33; r.mainStallSeconds = 20; r.childrenQueued = 12; }),
         {{Kind::mainThreadStalled, HealthSeverity::critical}, {Kind::subprocessBacklog, HealthSeverity::degraded},
          {Kind::threadsHigh, HealthSeverity::watch}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto issues = evaluateHealth(c.history);
        // Has to be an ASSERT: the loop below indexes both lists by the same i, and first() needs
        // an entry. A mismatch ends the whole test, so rows after the failing one are not run.
        ASSERT_EQ(issues.size(), c.issues.size());
        for (qsizetype i = 0; i < issues.size(); ++i) {
            EXPECT_EQ(issues[i].kind, c.issues[i].first);
            EXPECT_EQ(issues[i].severity, c.issues[i].second);
        }
        if (!c.firstSummary.isEmpty()) {
            EXPECT_EQ(issues.first().summary, c.firstSummary);
        }
    }
}

// Both issues are at watch level, so severity cannot order them and the order of the rules
// decides: thread growth comes before open files. Only the last reading has 1600 files, which is
// enough because that limit looks at the latest reading alone.
TEST(HealthEvaluation, WatchIssuesKeepRuleOrder) {
    auto history = threadHistory({20, 22, 24, 26, 28, 28});
    history.last().openFiles = 1600;
    const auto issues = evaluateHealth(history);
    ASSERT_EQ(issues.size(), 2);
    EXPECT_EQ(issues[0].id(), "threadsGrowing");
    EXPECT_EQ(issues[1].id(), "filesHigh");
    // The overall state is that of the worst issue, and no issues at all count as healthy.
    EXPECT_EQ(overallSeverity(issues), HealthSeverity::watch);
    EXPECT_EQ(overallSeverity({}), HealthSeverity::healthy);
}

// Raw values outside the enum, on either side, give no severity instead of being clamped. Kind
// names must match exactly: a capital first letter is enough to be refused.
TEST(HealthEvaluation, RawValues) {
    EXPECT_FALSE(healthSeverityFromRaw(4));
    EXPECT_FALSE(healthSeverityFromRaw(-1));
    EXPECT_EQ(healthSeverityFromRaw(2), HealthSeverity::degraded);
    EXPECT_EQ(HealthIssue::kindFromName("subprocessBacklog"), Kind::subprocessBacklog);
    EXPECT_FALSE(HealthIssue::kindFromName("ThreadsHigh"));
}

// Pins the journal format. Uptime is cut, not rounded (3600.7 gives 3600s), memory is in units of
// 2^20 bytes, and kids is running+queued. With no issues the line still ends in the space that
// would precede their names.
TEST(HealthJournalLine, QuietAndCriticalProbes) {
    auto r = reading(21);
    r.uptime = 3600.7;
    r.openFiles = 87;
    r.footprintBytes = 143ull << 20;
    EXPECT_EQ(healthJournalLine(r, {}),
              "2026-03-01T09:15:00Z up=3600s threads=21 fds=87 mem=143MB kids=0+0 stall=0.0s state=healthy ");
    // 33 threads are at watch level and a 16.04 s stall is critical, so the stall is named first
    // and sets the state. One queued child is far below the backlog limit of 12 and adds no issue.
    r.threads = 33;
    r.mainStallSeconds = 16.04;
    r.childrenRunning = 2;
    r.childrenQueued = 1;
    const auto line = healthJournalLine(r, evaluateHealth({r}));
    EXPECT_TRUE(line.endsWith("kids=2+1 stall=16.0s state=critical mainThreadStalled,threadsHigh")) << line.toStdString();
}
