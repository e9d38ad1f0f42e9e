/*
 * Feeds SystemMonitor scripted readings and checks the order in which a pass takes them, the
 * figures it works out from two successive counts, the histories it keeps and the ranking of the
 * busiest processes. Script holds the values and a log of reads; its readers point back into it,
 * so each test declares the Script before the monitor and changes it between passes. The first
 * pass only sets baselines, so a test that expects CPU or swap rates runs at least two. The helper
 * pass() runs one refresh to its end, while tests of overlap, switching and timing watch
 * passFinished themselves.
 */
#include "core/SystemMonitor.h"

#include <QSemaphore>
#include <QThreadPool>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <mutex>

using namespace kestrova::core;
using Ticks = kestrova::platform::CpuTickCounts;

namespace {

ProcessSample proc(qint32 id, double cpu) {
    ProcessSample p;
    p.id = id;
    p.command = p.name = QStringLiteral("p%1").arg(id);
    p.cpu = cpu;
    return p;
}

// Readers that play back scripted values and log the order in which a pass reads them.
struct Script {
    // The process sweep runs off the test's thread, so the log and the list of baselines it
    // appends to are written under this lock.
    std::mutex mutex;
    std::vector<std::string> log;
    // Each core gives user, system, a third busy count and idle ticks. Percentages come from the
    // growth between two passes, so these starting values matter only as a baseline.
    std::optional<std::vector<Ticks>> cores = std::vector<Ticks>{{100, 50, 0, 850}, {10, 10, 0, 80}};
    std::optional<Ticks> host = Ticks{1000, 0, 0, 3000};
    std::optional<kestrova::platform::VmReading> vm = kestrova::platform::VmReading{};
    // Used, free and total: 4 of 16 is the 25 percent the memory history is expected to show.
    SystemStats::MemoryUsage memory{4, 4, 16};
    QList<ProcessSample> processes{proc(1, 5), proc(2, 50)};
    std::chrono::steady_clock::time_point now{};
    std::vector<bool> sweepBaselineHadDate;
    // When set, each sweep takes one permit before it goes on, which lets a test hold a pass
    // half-way; null lets sweeps run straight through.
    QSemaphore* gate = nullptr;

    void note(const char* what) {
        std::lock_guard lock(mutex);
        log.emplace_back(what);
    }

    SystemMonitorReaders readers() {
        SystemMonitorReaders r;
        r.coreTicks = [this] { note("cores"); return cores; };
        r.vmStatistics = [this] { note("vm"); return vm; };
        // The wait on the gate comes before any locking, so a held sweep does not block the other
        // readers' notes. note() takes the same non-recursive mutex and so has to return before
        // the lock below is taken.
        r.sampleProcesses = [this](const ProcessEnumerator::CPUBaseline& b) {
            if (gate) gate->acquire();
            note("sweep");
            std::lock_guard lock(mutex);
            sweepBaselineHadDate.push_back(b.date.has_value());
            ProcessEnumerator::Sample s;
            s.processes = processes;
            // The date marks this baseline as a real one: if the monitor hands it to the next
            // sweep, that sweep records true, while a first sweep records false.
            s.baseline.date = std::chrono::steady_clock::now();
            return s;
        };
        r.memoryUsage = [this] { note("memory"); return memory; };
        // Used 40 and free 50 do not add up to the total of 100, so a free figure computed as
        // total minus used would be 60 and fail the check.
        r.rootVolumeCapacity = [this] { note("disk"); return SystemStats::VolumeCapacity{100, 40, 0, 50}; };
        r.swapUsage = [this] {
            note("swap");
            return kestrova::platform::SwapUsage{2, 1};
        };
        r.cpuTicks = [this] { note("cpu"); return host; };
        r.pressureLevel = [this] { note("pressure"); return qint64{2}; };
        r.memoryComposition = [this] { note("composition"); return MemoryComposition{}; };
        // A clock that stands still until a test moves it, which makes the time between two passes
        // exact.
        r.now = [this] { return now; };
        return r;
    }
};

// Runs one pass to its end. The spy exists before refresh(), so a signal sent during the call is
// counted, and the wait of up to 5 seconds is entered only if none has come yet. A timeout fails
// the test but returns from this helper alone.
void pass(SystemMonitor& m) {
    QSignalSpy done(&m, &SystemMonitor::passFinished);
    m.refresh();
    if (done.isEmpty()) {
        ASSERT_TRUE(done.wait(5000));
    }
}

} // namespace

// The second pass is the first with a baseline to compare against, so it is the one whose order,
// sample and percentages are checked.
TEST(SystemMonitor, PassOrderAndFirstFigures) {
    Script s;
    SystemMonitor m(s.readers());
    std::vector<std::pair<double, double>> samples;
    m.onSample = [&](double cpu, double mem) {
        samples.emplace_back(cpu, mem);
        s.note("onSample");
        EXPECT_EQ(m.cpuHistory().size(), 1); // the histories follow onSample
    };
    pass(m); // seeds every baseline and hands nothing on
    EXPECT_TRUE(samples.empty());
    EXPECT_TRUE(m.cores().isEmpty());
    EXPECT_EQ(m.cpuHistory(), QList<double>{0});
    EXPECT_EQ(m.memoryHistory(), QList<double>{25});

    s.log.clear();
    // Core 0 gains 60 user, 20 system and 20 idle ticks, a span of 100, hence 60 and 20 percent.
    // Core 1 has a span of 0 and must not be divided by it.
    s.cores = std::vector<Ticks>{{160, 70, 0, 870}, {10, 10, 0, 80}};
    // The host gains 500 busy and 500 idle ticks, which gives a total CPU of 50.
    s.host = Ticks{1500, 0, 0, 3500};
    pass(m);
    EXPECT_EQ(s.log, (std::vector<std::string>{"cores", "vm", "sweep", "memory", "disk", "swap", "cpu", "pressure",
                                               "composition", "onSample"}));
    EXPECT_EQ(samples, (std::vector<std::pair<double, double>>{{50, 25}}));
    EXPECT_EQ(m.snapshot().totalCPU, 50);
    EXPECT_EQ(m.snapshot().pressureLevel, 2);
    EXPECT_EQ(m.snapshot().diskUsedBytes, 40u);
    EXPECT_EQ(m.snapshot().diskFreeBytes, 50u);
    ASSERT_EQ(m.cores().size(), 2);
    EXPECT_EQ(m.cores()[0].userPercent, 60);
    EXPECT_EQ(m.cores()[0].systemPercent, 20);
    EXPECT_EQ(m.coreUsages(), (QList<double>{80, 0})); // a core whose counters did not move is idle
    // The user and system shares are the mean over the cores, (60 + 0) / 2 and (20 + 0) / 2, and
    // so need not add up to the host's total of 50.
    EXPECT_EQ(m.snapshot().userCPU, 30);
    EXPECT_EQ(m.snapshot().sysCPU, 10);
    EXPECT_EQ(m.systemCPUHistory(), (QList<double>{0, 10}));
    EXPECT_EQ(m.processes().first().id, 2); // ranked
    EXPECT_FALSE(m.isLoading());
}

TEST(SystemMonitor, CountersThatStallOrGoBack) {
    Script s;
    SystemMonitor m(s.readers());
    m.setProcessDetail(ProcessDetail::totals);
    // One entry for two cores, so that core 1 has no cluster of its own to look up.
    m.setClusterByCoreProvider([] { return QList<int>{1}; });
    pass(m);
    // Core 0's total goes from 1000 to 1050. The span is that difference of 50, with the 10 lost
    // user ticks already taken off; adding up just the gains would give 60 and a system share
    // below 20. Core 1 gains 10 user ticks and nothing else, hence 100 percent.
    s.cores = std::vector<Ticks>{{90, 60, 0, 900}, {20, 10, 0, 80}};
    s.host = Ticks{1500, 0, 0, 3500};
    pass(m);
    EXPECT_EQ(m.cores()[0].userPercent, 0); // went back
    EXPECT_EQ(m.cores()[0].systemPercent, 20); // 10 of a span of 50 ticks
    EXPECT_EQ(m.cores()[0].clusterIndex, 1);
    EXPECT_EQ(m.cores()[1].clusterIndex, 0); // beyond the topology's list
    EXPECT_EQ(m.cores()[1].userPercent, 100);

    // Host totals that do not advance keep the previous figure; a used count that drops gives 0.
    pass(m);
    EXPECT_EQ(m.snapshot().totalCPU, 50);
    // The total still advances, from 5000 to 6000, but the busy count falls from 1500 to 1400, so
    // this is a new figure of 0 and not the previous 50 kept.
    s.host = Ticks{1400, 0, 0, 4600};
    pass(m);
    EXPECT_EQ(m.snapshot().totalCPU, 0);
    // Total memory 0: the memory share is 0, not a division by zero.
    s.memory = {0, 0, 0};
    pass(m);
    EXPECT_EQ(m.memoryHistory().last(), 0);
}

TEST(SystemMonitor, CoreCountChangeRestartsPerCoreLists) {
    Script s;
    SystemMonitor m(s.readers());
    m.setProcessDetail(ProcessDetail::totals);
    pass(m);
    s.cores->at(0).user += 10;
    pass(m);
    ASSERT_EQ(m.coreHistory().size(), 2);
    const auto before = m.cores();
    // The counts can no longer be paired with the previous pass core by core, so this pass serves
    // as the new baseline and the cores shown stay as they were.
    s.cores->push_back({0, 0, 0, 100});
    pass(m); // a core appeared: nothing per-core this pass
    EXPECT_EQ(m.cores().size(), before.size());
    s.cores->at(2).idle += 100;
    pass(m);
    ASSERT_EQ(m.coreHistory().size(), 3);
    // One value each, for the two old cores as well: their earlier history is dropped so that the
    // lists stay equally long.
    for (const auto& h : m.coreHistory()) EXPECT_EQ(h.size(), 1);
}

TEST(SystemMonitor, HistoriesHoldSixtyValues) {
    Script s;
    SystemMonitor m(s.readers());
    m.setProcessDetail(ProcessDetail::totals);
    // The first pass puts a value in the CPU and memory histories, so 61 passes overfill them by
    // one. It has no earlier counts for the per-core and swap-out lists, which get their 60 values
    // from the passes after it.
    for (int i = 0; i < 61; ++i) {
        // The remainder keeps used memory within 0 to 16, the total, and makes the first two
        // values differ, so that losing the oldest shows.
        s.memory.used = static_cast<quint64>(i % 17);
        s.cores->at(0).idle += 10;
        s.vm->swapouts += 1;
        s.now += std::chrono::seconds(1);
        pass(m);
    }
    EXPECT_EQ(m.cpuHistory().size(), 60);
    EXPECT_EQ(m.systemCPUHistory().size(), 60);
    EXPECT_EQ(m.memoryHistory().size(), 60);
    EXPECT_EQ(m.memoryHistory().first(), 100.0 / 16); // the first of 61 (used 0) is gone
    EXPECT_EQ(m.coreHistory()[0].size(), 60);
    EXPECT_EQ(m.swapOutHistory().size(), 60);
}

TEST(SystemMonitor, SwapOutRateAndCounterReset) {
    Script s;
    SystemMonitor m(s.readers());
    m.setProcessDetail(ProcessDetail::totals);
    s.vm->pageSize = 4096;
    s.vm->swapouts = 100;
    pass(m);
    EXPECT_EQ(m.swapOutRate(), 0);
    s.vm->swapouts = 110;
    s.now += std::chrono::seconds(2);
    pass(m);
    // 10 pages of 4096 bytes over 2 seconds, 20480 bytes per second.
    EXPECT_EQ(m.swapOutRate(), 10 * 4096 / 2.0);
    s.vm->swapouts = 5; // counter restarted: rate and history stay
    s.now += std::chrono::seconds(2);
    pass(m);
    EXPECT_EQ(m.swapOutRate(), 10 * 4096 / 2.0);
    EXPECT_EQ(m.swapOutHistory().size(), 1);
    // The pass that saw the reset still took 5 as its baseline, so this is one page in one second.
    // Measured against the old 110, the count would look like a reset again.
    s.vm->swapouts = 6;
    s.now += std::chrono::seconds(1);
    pass(m);
    EXPECT_EQ(m.swapOutRate(), 4096);
    s.vm.reset(); // unreadable: everything stays
    pass(m);
    EXPECT_EQ(m.swapOutHistory(), (QList<double>{20480, 4096}));
}

TEST(SystemMonitor, PassStartedDuringAPassIsSkipped) {
    Script s;
    QSemaphore gate;
    s.gate = &gate;
    SystemMonitor m(s.readers());
    QSignalSpy done(&m, &SystemMonitor::passFinished);
    m.refresh();
    EXPECT_TRUE(m.isLoading());
    m.refresh(); // returns at once while the first awaits its sweep
    m.refreshProcesses();
    // One permit for each of the three calls: a pass started by mistake would run through and show
    // in the counts below instead of hanging at the gate.
    gate.release(3);
    ASSERT_TRUE(done.wait(5000));
    // Gives a pass that was queued rather than skipped time to finish and be counted.
    QTest::qWait(50);
    EXPECT_EQ(done.count(), 1);
    EXPECT_EQ(std::count(s.log.begin(), s.log.end(), "cores"), 1);
    EXPECT_EQ(std::count(s.log.begin(), s.log.end(), "sweep"), 1);
}

TEST(SystemMonitor, DetailSwitching) {
    Script s;
    SystemMonitor m(s.readers());
    pass(m);
    ASSERT_EQ(m.processes().size(), 2);
    ASSERT_EQ(m.busiest().size(), 2);
    const auto apps = m.appUsages();
    const auto shown = m.processes();
    m.setProcessDetail(ProcessDetail::totals);
    // Paused, not cleared: the lists still show the last sweep.
    EXPECT_EQ(m.processes(), shown);
    EXPECT_EQ(m.busiest().size(), 2);
    EXPECT_EQ(m.appUsages().size(), apps.size());
    s.log.clear();
    pass(m);
    EXPECT_EQ(std::count(s.log.begin(), s.log.end(), "sweep"), 0);

    // Back to full: a process-only pass measured from the last sweep, snapshot and histories untouched.
    const auto history = m.cpuHistory();
    // Set up before the switch, because going back to full starts the pass by itself.
    QSignalSpy done(&m, &SystemMonitor::passFinished);
    m.setProcessDetail(ProcessDetail::full);
    ASSERT_TRUE(done.wait(5000));
    EXPECT_EQ(m.processes().size(), 2);
    // The second sweep gets the first one's baseline, which the pass without a sweep in between
    // has left in place.
    EXPECT_EQ(s.sweepBaselineHadDate, (std::vector<bool>{false, true}));
    EXPECT_EQ(m.cpuHistory(), history);
    // That one read belongs to the totals pass; the process-only pass reads no core counters.
    EXPECT_EQ(std::count(s.log.begin(), s.log.end(), "cores"), 1);
}

TEST(SystemMonitor, StartSamplesAtOnceAndStopHalts) {
    Script s;
    SystemMonitor m(s.readers());
    m.setProcessDetail(ProcessDetail::totals);
    QSignalSpy done(&m, &SystemMonitor::passFinished);
    // The interval is far longer than the wait below, so the signal can only come from the pass
    // that start() begins at once.
    m.start(3600);
    EXPECT_TRUE(m.isRunning());
    ASSERT_TRUE(done.wait(2000));
    m.stop();
    m.stop();
    EXPECT_FALSE(m.isRunning());
}

TEST(SystemMonitor, SelectBusiestHoldsShownMembersWithinTheMargin) {
    const auto ids = [](const QList<ProcessSample>& list) {
        std::vector<qint32> out;
        for (const auto& p : list) out.push_back(p.id);
        return out;
    };
    // With six places, 9 would push out 7, which is already shown. Its lead of 0.5 does not exceed
    // the margin, so 7 stays; at 10.9 the lead is 0.6 and 9 takes the place.
    QList<ProcessSample> ranked{proc(1, 50), proc(2, 40), proc(3, 30), proc(4, 20), proc(5, 15), proc(9, 10.8),
                                proc(7, 10.3)};
    const QSet<qint32> shown{1, 2, 3, 4, 5, 7};
    EXPECT_EQ(ids(selectBusiest(ranked, 6, shown, 0.5)), (std::vector<qint32>{1, 2, 3, 4, 5, 7}));
    ranked[5].cpu = 10.9;
    EXPECT_EQ(ids(selectBusiest(ranked, 6, shown, 0.5)), (std::vector<qint32>{1, 2, 3, 4, 5, 9}));

    EXPECT_EQ(ids(selectBusiest(ranked, 6, {}, 0.5)), (std::vector<qint32>{1, 2, 3, 4, 5, 9}));
    EXPECT_EQ(ids(selectBusiest(ranked.mid(0, 4), 6, {}, 0.5)), (std::vector<qint32>{1, 2, 3, 4}));
    EXPECT_TRUE(selectBusiest(ranked, 0, shown, 0.5).isEmpty());
    // Two newcomers against two dropped members: the weakest newcomer meets the strongest dropped.
    const QList<ProcessSample> churn{proc(10, 9), proc(11, 8.2), proc(12, 8.1), proc(13, 8.0)};
    // By rank 10 and 11 would replace 12 and 13. 11 leads 12 by just 0.1, so 12 keeps its place;
    // 10 leads 13 by 1.0 and gets in. The shown id 99 is no longer in the list and has no effect.
    EXPECT_EQ(ids(selectBusiest(churn, 2, {12, 13, 99}, 0.5)), (std::vector<qint32>{10, 12}));
}

// The program caps Qt's global pool for the raster engine's fills; a pass must not queue behind them.
TEST(SystemMonitor, APassRunsWhileQtsGlobalPoolIsBusy) {
    Script s;
    SystemMonitor m(s.readers());
    QThreadPool* global = QThreadPool::globalInstance();
    const int cap = global->maxThreadCount();
    // With its single thread held by the task below, the global pool can run nothing else, and a
    // sweep queued there would let pass() time out.
    global->setMaxThreadCount(1);
    QSemaphore hold;
    global->start([&hold] { hold.acquire(); });
    // Released before the script goes, so that a sweep queued there by mistake still finds it.
    struct Release {
        QSemaphore& hold;
        int cap;
        // The task has to be released before the wait, which would otherwise not end. The old
        // thread limit is put back last, for the tests that follow in this process.
        ~Release() {
            hold.release();
            QThreadPool::globalInstance()->waitForDone();
            QThreadPool::globalInstance()->setMaxThreadCount(cap);
        }
    } release{hold, cap};

    pass(m);
    EXPECT_EQ(m.processes().size(), 2);
}
