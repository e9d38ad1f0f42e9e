/*
 * Drives the alert centre through its checks for CPU, memory, disk, swap, AI spend and health, and
 * through its notification, snooze and authorisation rules. The fixture replaces the centre's
 * inputs with lambdas that read its own fields, so a test sets fields, calls tick and reads the
 * active list or the fake's posted notifications. Time comes from a fake clock, which makes the
 * 900-second limits exact. Counters, snoozes and notification times live in the centre between
 * ticks, so the order of steps within a test matters. One test lets the centre's real timer run to
 * check when it asks for a process sweep.
 */
#include "alerts/AlertCenter.h"

#include "aiusage/ProviderUsageMonitor.h"
#include "aiusage/TokenLedger.h"
#include "aiusage/UsageSourceStore.h"
#include "cleanup/CacheManager.h"
#include "core/SystemMonitor.h"
#include "core/UserDefaults.h"
#include "platform/Port.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeNotificationAuthority.h"
#include "platform/fake/FakeUserNotifications.h"
#include "TestEnv.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace kestrova;
using alerts::AlertCenter;
using alerts::ResourceAlert;
using Severity = ResourceAlert::Severity;
using Kind = ResourceAlert::Mitigation::Kind;

namespace {

constexpr quint64 GiB = 1024ull * 1024 * 1024;

// The start time is derived from the pid, so the process with pid 42 starts at 7042. The quit
// tests expect that pair in the mitigation, which proves that the start time travels with the pid.
core::ProcessSample process(qint32 pid, const QString& name, double cpu, quint64 memory) {
    core::ProcessSample p;
    p.id = pid;
    p.name = name;
    p.command = name;
    p.cpu = cpu;
    p.memoryBytes = memory;
    p.startTime = 7000 + quint64(pid);
    return p;
}

class AlertCenterTest : public testing::Test {
protected:
    AlertCenterTest() {
        defaults.remove("alertsEnabled"); // a fresh store per test: nothing stored
        center.setDefaults(&defaults);
        // The lambdas capture the fixture and read its fields when called, not when installed.
        // Changing a field is therefore enough to change what the next tick sees.
        center.healthIssues = [this] { return issues; };
        auto& in = center.inputs();
        in.snapshot = [this] { return snapshot; };
        in.processes = [this] { return processes; };
        in.swapOutRate = [this] { return swapOut; };
        in.samplesTotalsOnly = [this] { return totalsOnly; };
        // The continuation runs inside the call, so an evaluation that waits for a sweep finishes
        // without an event loop turn. The counter shows how many sweeps were asked for.
        in.refreshProcesses = [this](std::function<void()> then) {
            ++sweeps;
            then();
        };
        in.cacheBytes = [this] { return cacheBytes; };
        in.ledgerToday = [this] { return today; };
        in.ledgerMonth = [this] { return month; };
        in.providerToday = [] { return 0.0; };
        in.providerMonth = [] { return 0.0; };
        in.hasProviderAccounts = [this] { return providers; };
        // Memory and disk well inside their levels unless a test says otherwise.
        snapshot.totalMemoryBytes = 16 * GiB;
        snapshot.usedMemoryBytes = 4 * GiB;
        snapshot.diskTotalBytes = 500 * GiB;
        snapshot.diskUsedBytes = 100 * GiB;
        snapshot.diskFreeBytes = 400 * GiB;
    }

    QStringList ids() const {
        QStringList out;
        for (const ResourceAlert& a : center.active()) out << a.id;
        return out;
    }
    // The result points into the centre's own list, so it must be looked up again after a tick or
    // setActive. Null means that no active alert has this prefix.
    const ResourceAlert* find(const QString& prefix) const {
        for (const ResourceAlert& a : center.active())
            if (a.id.startsWith(prefix)) return &a;
        return nullptr;
    }

    // Members are built in this order and destroyed in reverse. The ports are therefore in place
    // before the centre is constructed and stay until after it is gone.
    std::shared_ptr<platform::fake::FakeClock> clock = std::make_shared<platform::fake::FakeClock>();
    std::shared_ptr<platform::fake::FakeNotificationAuthority> authority =
        std::make_shared<platform::fake::FakeNotificationAuthority>();
    std::shared_ptr<platform::fake::FakeUserNotifications> posted =
        std::make_shared<platform::fake::FakeUserNotifications>();
    platform::ScopedPort<platform::Clock> clockPort{clock};
    platform::ScopedPort<platform::NotificationAuthority> authorityPort{authority};
    platform::ScopedPort<platform::UserNotifications> postPort{posted};

    // The running test's name is part of the file name, which keeps the settings stored by one
    // test out of the others.
    core::UserDefaults defaults{test::tempRoot() + "/alerts-" +
                                QString::fromLatin1(testing::UnitTest::GetInstance()->current_test_info()->name()) +
                                ".json"};
    core::SystemMonitor monitor;
    cleanup::CacheManager cache;
    aiusage::TokenLedger ledger{test::tempRoot() + "/alerts-checkpoint.json"};
    aiusage::UsageSourceStore sources{defaults};
    aiusage::ProviderUsageMonitor usage{sources};
    AlertCenter center{monitor, cache, ledger, usage};

    core::ResourceSnapshot snapshot;
    QList<core::ProcessSample> processes;
    QList<health::HealthIssue> issues;
    double swapOut = 0;
    bool totalsOnly = false;
    int sweeps = 0;
    quint64 cacheBytes = 0;
    double today = 0, month = 0;
    bool providers = false;
};

} // namespace

TEST_F(AlertCenterTest, CPUNeedsThreeHotChecksAndKeepsAFivePointAllowance) {
    struct Step {
        double cpu;
        QString id; // empty: no CPU alert
        qint64 hot;
    };
    // With the default warning level of 80, the third check at 85 raises the alert. After that 77
    // still counts as hot, being within five points of the level, while 74 clears the alert and
    // sets the count to 0. The last 85 therefore starts again at 1 and raises nothing.
    const Step steps[] = {
        {85, "", 1}, {85, "", 2}, {85, "cpu.warning", 3}, {77, "cpu.warning", 4}, {74, "", 0}, {85, "", 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "cpu " << s.cpu << " hot " << s.hot);
        snapshot.totalCPU = s.cpu;
        center.tick();
        EXPECT_EQ(ids(), s.id.isEmpty() ? QStringList{} : QStringList{s.id});
        EXPECT_EQ(center.hotCPUChecks(), s.hot);
    }
    ASSERT_EQ(posted->posted.size(), 1);
    EXPECT_EQ(posted->posted[0].title, "CPU is running hot");
    EXPECT_EQ(posted->posted[0].identifier, "kestrova.cpu.warning");
}

TEST_F(AlertCenterTest, CPUNamesTheBusiestProcessOnlyAboveHalfACore) {
    struct Case {
        QList<core::ProcessSample> processes;
        Kind kind;
        QString label, suggestion;
    };
    // CPU is counted per core, so 180 means 1.8 cores. Of two equal processes the first listed is
    // named. A process at exactly 50 is not above half a core, so the second case offers the
    // process list instead, as does an empty list.
    const Case cases[] = {
        {{process(10, "idle", 3, 0), process(42, "render", 180, 0), process(43, "twin", 180, 0)},
         Kind::quitApp,
         "Quit render",
         "render alone is using 180.0%. Quitting it (a normal quit — it can save its work) should bring CPU back down."},
        {{process(10, "a", 50, 0), process(11, "b", 40, 0)},
         Kind::openSection,
         "Show Processes",
         "No single app dominates; several are busy at once. Review the process list and quit the ones you're not using."},
        {{}, Kind::openSection, "Show Processes", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        center.setActive({});
        processes = c.processes;
        snapshot.totalCPU = 95;
        // Three ticks reach the needed count even when it starts from 0.
        for (int i = 0; i < 3; ++i) center.tick();
        const ResourceAlert* a = find("cpu.");
        ASSERT_TRUE(a);
        EXPECT_EQ(a->id, "cpu.critical");
        EXPECT_EQ(a->title, "CPU is maxed out");
        EXPECT_EQ(a->message, "Sustained 95.0% CPU load. The computer may feel slow and fans may spin up.");
        EXPECT_EQ(a->actionLabel, c.label);
        ASSERT_TRUE(a->mitigation);
        EXPECT_EQ(a->mitigation->kind, c.kind);
        if (!c.suggestion.isEmpty()) {
            EXPECT_EQ(a->suggestion, c.suggestion);
        }
        if (c.kind == Kind::quitApp) {
            EXPECT_EQ(a->mitigation->name, "render");
            EXPECT_EQ(a->mitigation->processes, (QList<core::ListedProcess>{{42, 7042}}));
        } else {
            EXPECT_EQ(a->mitigation->section, "cpu");
        }
    }
}

TEST_F(AlertCenterTest, LevelsFromTheSettings) {
    struct Case {
        QVariant warn, crit;
        double w, c;
    };
    const Case cases[] = {
        {{}, {}, 80, 92},
        {90, 85, 90, 93}, // the critical level stays 3 above the warning level
        {0, -4, 80, 92},  // not positive: the defaults
        {"90", 99, 80, 99}, // text is no number
        {70, 95, 70, 95},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " " << c.c);
        // An invalid variant stands for a setting that was never stored, so the key is removed and
        // not written as an empty value.
        c.warn.isValid() ? defaults.setValue("alertWarnPercent", c.warn) : defaults.remove("alertWarnPercent");
        c.crit.isValid() ? defaults.setValue("alertCritPercent", c.crit) : defaults.remove("alertCritPercent");
        EXPECT_EQ(center.warnLevel(), c.w);
        EXPECT_EQ(center.levels(), c.c);
    }
    // W90/C85: 92.9 % is a warning, 93 % critical.
    defaults.setValue("alertWarnPercent", 90);
    defaults.setValue("alertCritPercent", 85);
    // With a total of 1000 GiB each GiB is 0.1 %, which puts 929 and 930 on either side of the
    // critical level of 90 + 3.
    snapshot.totalMemoryBytes = 1000 * GiB;
    snapshot.usedMemoryBytes = 929 * GiB;
    center.tick();
    EXPECT_EQ(ids(), QStringList{"memory.warning"});
    center.setActive({});
    snapshot.usedMemoryBytes = 930 * GiB;
    center.tick();
    EXPECT_EQ(ids(), QStringList{"memory.critical"});

    // A flag stored as anything else reads as on.
    defaults.setValue("alertsEnabled", "no");
    EXPECT_TRUE(center.alertsEnabled());
    defaults.setValue("alertsEnabled", false);
    EXPECT_FALSE(center.alertsEnabled());
}

TEST_F(AlertCenterTest, MemoryFollowsThePressureLevelAndNamesOnlyABigProcess) {
    struct Case {
        double usedGiB;
        qint64 pressure;
        QList<core::ProcessSample> processes;
        QString id, title, label;
    };
    // Integer division drops the fraction: 17179869184 / 10 gives 1717986918, just under a true
    // tenth. A process of this size is not named, and one byte more takes it over the limit.
    const quint64 tenth = 16 * GiB / 10;
    // 9.6 GiB of 16 is 60 %, below both levels, so the first three cases depend on the pressure
    // level alone: 4 is critical, 2 a warning and 1 nothing. 13 GiB is 81.25 % and 15 GiB is 93.75
    // %, which reach the warning and critical levels by share. Of two equally large processes the
    // first listed is offered.
    const Case cases[] = {
        {9.6, 4, {}, "memory.critical", "Memory pressure is critical", "Show Memory Use"},
        {9.6, 2, {}, "memory.warning", "Memory is filling up", "Show Memory Use"},
        {9.6, 1, {}, "", "", ""},
        {13, 1, {process(5, "exact", 0, tenth)}, "memory.warning", "Memory is filling up", "Show Memory Use"},
        {13, 1, {process(5, "small", 0, 1), process(6, "browser", 0, tenth + 1), process(7, "same", 0, tenth + 1)},
         "memory.warning", "Memory is filling up", "Quit browser"},
        {15, 1, {}, "memory.critical", "Memory pressure is critical", "Show Memory Use"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.usedGiB << " pressure " << c.pressure);
        center.setActive({});
        snapshot.usedMemoryBytes = quint64(c.usedGiB * double(GiB));
        snapshot.pressureLevel = c.pressure;
        processes = c.processes;
        center.tick();
        const ResourceAlert* a = find("memory.");
        if (c.id.isEmpty()) {
            EXPECT_FALSE(a);
            continue;
        }
        ASSERT_TRUE(a);
        EXPECT_EQ(a->id, c.id);
        EXPECT_EQ(a->title, c.title);
        EXPECT_EQ(a->actionLabel, c.label);
    }
    // The text, with swap in use.
    center.setActive({});
    snapshot.usedMemoryBytes = 13 * GiB;
    snapshot.swapUsedBytes = 2 * GiB;
    processes = {process(6, "browser", 0, 3 * GiB)};
    center.tick();
    const ResourceAlert* a = find("memory.");
    ASSERT_TRUE(a);
    // Memory sizes are written in units of 1024, so 13 GiB reads as 13 GB, and 81.25 % is rounded
    // to 81.3. The disk and swap messages further down use decimal units.
    EXPECT_EQ(a->message, "13 GB of 16 GB is committed to apps and the system (81.3%), and cannot be handed back on "
                          "demand. Linux has moved 2 GB to swap on disk to keep up.");
    EXPECT_EQ(a->suggestion, "browser is holding 3 GB. Quitting it (a normal quit, so it can save first) frees the "
                             "most memory in one step.");
    EXPECT_EQ(a->mitigation->processes, (QList<core::ListedProcess>{{6, 7006}}));
}

TEST_F(AlertCenterTest, DiskNeedsLittleFreeSpace) {
    struct Case {
        double usedPercent;
        double freeGiB;
        quint64 purgeable;
        QString id;
    };
    const Case cases[] = {
        {96, 30, 0, "disk.warning"},  // a critical share with 20 GiB or more free is a warning
        {95, 60, 0, ""},              // 50 GiB or more free: no alert at all
        {97, 15, 0, "disk.critical"},
        {85, 15, 0, "disk.warning"},
        {70, 5, 0, ""},               // below the warning level whatever the space
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.usedPercent << "% " << c.freeGiB << " GiB");
        center.setActive({});
        // The total is worked back from the free space and the used share: 30 GiB free at 96 %
        // used gives 30 / 0.04 = 750 GiB. This lets a case vary the share and the absolute space
        // independently.
        const quint64 total = quint64(c.freeGiB * double(GiB) / (1 - c.usedPercent / 100));
        snapshot.diskTotalBytes = total;
        snapshot.diskFreeBytes = quint64(c.freeGiB * double(GiB));
        snapshot.diskUsedBytes = total - snapshot.diskFreeBytes;
        center.tick();
        const ResourceAlert* a = find("disk.");
        EXPECT_EQ(a ? a->id : QString(), c.id);
    }

    // The free space is what can still be written: the root reserve is neither used nor free.
    center.setActive({});
    // 30 GB of this disk is in neither figure. Total minus used would give 40 GB, so the 10 GB in
    // the message shows that the free figure itself is used.
    snapshot.diskTotalBytes = 1000000000000;
    snapshot.diskUsedBytes = 960000000000;
    snapshot.diskFreeBytes = 10000000000;
    snapshot.diskPurgeableBytes = 2000000000;
    center.tick();
    const ResourceAlert* a = find("disk.");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->id, "disk.critical");
    EXPECT_EQ(a->title, "Startup disk is almost full");
    EXPECT_EQ(a->message, "Only 10 GB free of 1 TB. The system needs free space for swap and updates; running out can "
                          "freeze the system. 2 GB of that is space the system would purge to make room, so “df” will "
                          "report less.");
    EXPECT_TRUE(a->suggestion.startsWith("Run the Cache Cleaner scan"));
    EXPECT_EQ(a->actionLabel, "Open Cache Cleaner");
    EXPECT_EQ(a->mitigation->section, "cache");

    // Exactly 1 GiB of purgeable space is not enough for the extra sentence, which the 2 GB above
    // did bring. The list is not cleared first, so this also shows that an alert with an unchanged
    // identifier gets its new text.
    snapshot.diskPurgeableBytes = 1073741824;
    cacheBytes = 3500000000;
    center.tick();
    a = find("disk.");
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->message.endsWith("freeze the system."));
    EXPECT_EQ(a->suggestion, "Cache Cleaner already found 3.5 GB of reclaimable caches — review and trash them, then "
                             "empty the Trash. Uninstaller can clear unused apps and their leftovers.");
}

TEST_F(AlertCenterTest, SwapBySizeOrByThreeTicksOfHeavyWriting) {
    struct Step {
        double rate;
        quint64 used;
        QString id, title;
    };
    // Size alone gives a warning, even at 8 GiB, and three heavy ticks in a row give a warning at
    // only 2 GiB. Both together are critical. The rate of exactly 2097152 ends the run, so the
    // last step counts as the first heavy tick and raises nothing.
    const Step steps[] = {
        {0, 7 * GiB, "swap.warning", "Swap use is high"},
        {0, 2 * GiB, "", ""},
        {3e6, 2 * GiB, "", ""},
        {3e6, 2 * GiB, "", ""},
        {3e6, 2 * GiB, "swap.warning", "Heavy swapping in progress"},
        {3e6, 8 * GiB, "swap.critical", "Heavy swapping in progress"},
        {2097152, 8 * GiB, "swap.warning", "Swap use is high"}, // at the limit is not above it: the count restarts
        {3e6, 2 * GiB, "", ""},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.rate << " " << s.used);
        swapOut = s.rate;
        snapshot.swapUsedBytes = s.used;
        center.tick();
        const ResourceAlert* a = find("swap.");
        EXPECT_EQ(a ? a->id : QString(), s.id);
        if (a) {
            EXPECT_EQ(a->title, s.title);
        }
    }
    // The last step above left the heavy count at 1, so two more ticks make three. The process is
    // one byte over 512 MiB, far less than the tenth of memory that the memory alert asks for, and
    // is still named here. The message uses decimal units, which turns 2 GiB into 2.15 GB.
    swapOut = 3e6;
    snapshot.swapUsedBytes = 2 * GiB;
    processes = {process(9, "vm", 0, 536870913)};
    center.tick();
    center.tick();
    const ResourceAlert* a = find("swap.");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->message, "Writing to swap at 3 MB/s with 2.15 GB already swapped. This wears the SSD and slows "
                          "everything down.");
    EXPECT_EQ(a->actionLabel, "Quit vm");
}

TEST_F(AlertCenterTest, AISpendKeepsItsIdentifierFromNearToOver) {
    // 8.50 of 10 is 85 %, near the budget but not over it. The identifier names the period and not
    // the severity, unlike cpu.warning or disk.critical.
    defaults.setValue("aiDailyBudget", 10);
    today = 8.5;
    center.tick();
    const ResourceAlert* a = find("ai-spend-");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->id, "ai-spend-day");
    EXPECT_EQ(a->severity, Severity::warning);
    EXPECT_EQ(a->title, "AI spend near budget today");
    EXPECT_EQ(a->message, "$8.50 of your $10.00 budget today (85.0%).");
    EXPECT_EQ(a->suggestion, "Estimated from local transcripts at list prices — add a provider key to include spend "
                             "from other machines.");
    EXPECT_EQ(a->actionLabel, "Review Usage");

    // Going over the budget changes severity, title and text under the same identifier. Having
    // provider accounts switches the suggestion to the wording for combined figures.
    today = 10.2;
    providers = true;
    center.tick();
    a = find("ai-spend-");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->severity, Severity::critical);
    EXPECT_EQ(a->title, "AI spend over budget today");
    EXPECT_TRUE(a->suggestion.startsWith("Figures combine local transcripts"));
    EXPECT_EQ(posted->posted.size(), 1) << "the escalation keeps its identifier: no second notification";

    // A budget of 0 means no budget, so even a spend of 1e6 raises nothing. No monthly budget is
    // stored in this test, and the monthly figure stays silent too.
    defaults.setValue("aiDailyBudget", 0);
    today = month = 1e6;
    center.tick();
    EXPECT_FALSE(find("ai-spend-"));
}

TEST_F(AlertCenterTest, HealthTakesTheFirstDegradedOrWorseIssue) {
    using K = health::HealthIssue::Kind;
    // The watch issue is passed over, and the degraded one wins although a critical one follows
    // it: list order decides, not severity. Only after the degraded issue is removed does the
    // critical one show.
    issues = {{K::threadsHigh, health::HealthSeverity::watch, "watch"},
              {K::filesHigh, health::HealthSeverity::degraded, "1600 files or sockets are open."},
              {K::mainThreadStalled, health::HealthSeverity::critical, "stalled"}};
    center.tick();
    ASSERT_EQ(ids(), QStringList{"health.filesHigh.degraded"});
    const ResourceAlert& a = center.active()[0];
    EXPECT_EQ(a.severity, Severity::warning);
    EXPECT_EQ(a.title, "Kestrova is running poorly");
    EXPECT_EQ(a.message, "1600 files or sockets are open.");
    EXPECT_EQ(a.actionLabel, "Restart Kestrova");
    EXPECT_EQ(a.mitigation->kind, Kind::restartApp);
    issues.removeAt(1);
    center.tick();
    EXPECT_EQ(ids(), QStringList{"health.mainThreadStalled.critical"});
    // The callback is optional. With none set, the tick must treat health as having no issues and
    // drop the alert raised before.
    center.healthIssues = nullptr;
    center.tick();
    EXPECT_TRUE(ids().isEmpty());
}

TEST_F(AlertCenterTest, CriticalFirstThenCheckOrder) {
    snapshot.usedMemoryBytes = 13 * GiB;  // memory warning
    snapshot.diskUsedBytes = 490 * GiB;   // disk critical
    snapshot.diskFreeBytes = 10 * GiB;
    snapshot.swapUsedBytes = 7 * GiB;     // swap warning
    QSignalSpy changed(&center, &AlertCenter::activeChanged);
    center.tick();
    // The disk alert moves to the front because it is critical. Memory and swap are both warnings
    // and keep the order in which they are checked.
    EXPECT_EQ(ids(), (QStringList{"disk.critical", "memory.warning", "swap.warning"}));
    center.tick();
    EXPECT_EQ(changed.count(), 1) << "an unchanged list is not published again";
    // Three posts after two ticks show that the second tick repeated none. Posts follow the order
    // of the list, so index 1 is the memory warning in both.
    EXPECT_EQ(posted->posted.size(), 3);
    EXPECT_TRUE(posted->posted[0].critical);
    EXPECT_FALSE(posted->posted[1].critical);
    EXPECT_EQ(posted->posted[1].subtitle, center.active()[1].message);
    EXPECT_EQ(posted->posted[1].body, center.active()[1].suggestion);
}

TEST_F(AlertCenterTest, NotifiesAnIdentifierAtMostOncePer900Seconds) {
    const auto raise = [this](bool on) {
        snapshot.swapUsedBytes = on ? 7 * GiB : 0;
        center.tick();
    };
    // The first post is at 0 s. The alert returns at 120 s, too early for another, and again at 60
    // + 60 + 780 = 900 s. Exactly 900 is already enough, and the alert's absence in between does
    // not shorten the wait.
    raise(true);
    clock->advance(60);
    raise(false);
    clock->advance(60);
    raise(true);
    EXPECT_EQ(posted->posted.size(), 1);
    raise(false);
    clock->advance(780);
    raise(true);
    EXPECT_EQ(posted->posted.size(), 2) << "900 s after the first notification";
}

TEST_F(AlertCenterTest, SnoozeHidesTheIdentifierFor15Minutes) {
    snapshot.swapUsedBytes = 7 * GiB;
    center.tick();
    ASSERT_EQ(ids(), QStringList{"swap.warning"});
    center.snooze(center.active()[0]);
    EXPECT_TRUE(ids().isEmpty()) << "gone at once";
    // The snooze still holds at 899 s and has ended at 900 s, so the single second added further
    // down is what brings the warning back.
    clock->advance(899);
    center.tick();
    EXPECT_TRUE(ids().isEmpty());
    snapshot.swapUsedBytes = 7 * GiB;
    swapOut = 3e6; // a heavier alert of another identifier is not hidden by the snooze
    snapshot.swapUsedBytes = 8 * GiB;
    // Three ticks are needed before the writing counts as heavy. Until then 8 GiB is only the
    // snoozed swap.warning.
    center.tick();
    center.tick();
    center.tick();
    EXPECT_EQ(ids(), QStringList{"swap.critical"});
    swapOut = 0;
    clock->advance(1);
    center.tick();
    EXPECT_EQ(ids(), QStringList{"swap.warning"});
    // The three posts are the first warning, the critical alert and the returning warning. The
    // last one is possible because 900 s have also passed since swap.warning was first notified.
    EXPECT_EQ(posted->posted.size(), 3) << "back after 15 minutes and notified again";
}

TEST_F(AlertCenterTest, AlertsOffEmptiesTheListAndKeepsTheCounters) {
    snapshot.totalCPU = 90;
    snapshot.swapUsedBytes = 7 * GiB;
    center.tick();
    center.tick();
    ASSERT_EQ(ids(), QStringList{"swap.warning"});
    ASSERT_EQ(center.hotCPUChecks(), 2);
    ASSERT_EQ(posted->posted.size(), 1);

    // CPU is still at 90 during the tick with alerts off. A count that stays at 2 shows that such
    // a tick neither adds to it nor resets it.
    defaults.setValue("alertsEnabled", false);
    center.tick();
    EXPECT_TRUE(ids().isEmpty());
    EXPECT_EQ(center.hotCPUChecks(), 2);
    EXPECT_EQ(posted->posted.size(), 1);

    // Resumed where it was: the count of 2 reaches 3 at the next hot evaluation.
    defaults.setValue("alertsEnabled", true);
    center.tick();
    EXPECT_EQ(center.hotCPUChecks(), 3);
    EXPECT_EQ(ids(), (QStringList{"cpu.warning", "swap.warning"}));
}

TEST_F(AlertCenterTest, NotificationsOffPostsNothingAndRecordsNothing) {
    defaults.setValue("alertNotificationsEnabled", false);
    snapshot.swapUsedBytes = 7 * GiB;
    center.tick();
    EXPECT_EQ(ids(), QStringList{"swap.warning"});
    EXPECT_TRUE(posted->posted.isEmpty());
    // Without a record, a notification that was held back does not start the 900-second spacing
    // for its identifier.
    EXPECT_TRUE(center.lastNotified().isEmpty());
}

TEST_F(AlertCenterTest, AuthorisationAnswersSetTheStatusText) {
    authority->granted = false;
    // The long interval keeps the timer from firing during the test, so later evaluations come
    // from the explicit ticks.
    center.start(3600);
    EXPECT_EQ(authority->requests, 1);
    EXPECT_FALSE(center.notificationsAuthorized());
    EXPECT_TRUE(center.notificationStatus().isEmpty()) << "the start-up check leaves the settings' text alone";

    QSignalSpy status(&center, &AlertCenter::notificationStatusChanged);
    snapshot.swapUsedBytes = 7 * GiB;
    center.tick();
    EXPECT_EQ(authority->requests, 2) << "a notification without permission asks";
    EXPECT_EQ(center.notificationStatus(), AlertCenter::deniedText);
    EXPECT_EQ(posted->posted.size(), 1) << "posted all the same";
    EXPECT_FALSE(center.lastNotified().isEmpty());

    authority->granted = true;
    center.requestAuthorization();
    EXPECT_TRUE(center.notificationStatus().isEmpty());
    EXPECT_TRUE(center.notificationsAuthorized());
    // One change sets the denied text and the other clears it. Spying begins after start, which
    // left the text empty.
    EXPECT_EQ(status.count(), 2);
}

TEST_F(AlertCenterTest, TheTimerSweepsProcessesOnlyNearAThreshold) {
    defaults.setValue("alertWarnPercent", 80);
    struct Case {
        bool totalsOnly;
        double cpu, usedGiB, swapOut;
        qint64 pressure;
        int sweeps;
    };
    // With a warning level of 80 the CPU limit for a sweep is 75, so 74 asks for none. 12 of 16
    // GiB is also 75 %. In the last case every reading is high, yet no sweep is needed because the
    // processes are already sampled.
    const Case cases[] = {
        {true, 75, 1, 0, 1, 1},     // CPU within 5 points
        {true, 74, 1, 0, 1, 0},
        {true, 10, 12, 0, 1, 1},    // memory at 75 %
        {true, 10, 1, 0, 2, 1},     // pressure
        {true, 10, 1, 3e6, 1, 1},   // heavy swap-out
        {false, 99, 15, 3e6, 4, 0}, // the sampler lists processes already
    };
    // The timer can fire only while the event loop runs, which here is inside the wait. The fields
    // can therefore be changed between cases without an evaluation seeing half of them.
    center.start(0.01);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cpu << " " << c.usedGiB << " " << c.swapOut << " " << c.pressure);
        totalsOnly = c.totalsOnly;
        snapshot.totalCPU = c.cpu;
        snapshot.usedMemoryBytes = quint64(c.usedGiB * double(GiB));
        snapshot.pressureLevel = c.pressure;
        swapOut = c.swapOut;
        sweeps = 0;
        QSignalSpy ticked(&center, &AlertCenter::activeChanged);
        // An unchanged list sends no signal, so a placeholder alert makes the next evaluation
        // publish a different one. setActive signals as well, hence the clear before waiting. The
        // wait ends at the first evaluation, so the sweep count belongs to that one alone.
        center.setActive({ResourceAlert{}}); // every evaluation then publishes
        ticked.clear();
        ASSERT_TRUE(ticked.wait(2000));
        EXPECT_EQ(sweeps, c.sweeps);
    }
}
