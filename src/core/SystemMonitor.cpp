/*
 * Samples the machine on a timer and turns running counters into rates by comparing each reading
 * with the one before. A refresh updates the cores and the swap-out rate first; with full detail
 * it then sends a process sweep to a worker and finishes the pass when the result comes back,
 * otherwise it finishes at once. The loading flag stays up for the whole pass, which keeps a
 * second pass from using the previous readings or the process baseline while the worker holds it.
 */
#include "core/SystemMonitor.h"

#include "core/MonitorIntervals.h"
#include "core/WorkPool.h"

#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>

namespace kestrova::core {
namespace {

template <class T>
void appendCapped(QList<T>& list, T value) {
    // New values go to the back and the oldest leave from the front, so a history reads from
    // oldest to newest.
    list.append(value);
    while (list.size() > SystemMonitor::kHistoryLength) list.removeFirst();
}

// A counter that went backwards gives 0 % instead of a huge wrapped difference. From 100 to 150
// over a span of 200 ticks is 25 %. The caller must pass a span above zero.
double share(quint64 current, quint64 previous, double span) {
    return current >= previous ? static_cast<double>(current - previous) / span * 100.0 : 0.0;
}

} // namespace

// Expects the strongest first. With count 2, margin 0.5, A and B shown before, and a ranking of A
// 10, C 5.3, B 5.0, the lead of C over B is only 0.3, so B takes its place back and the result is
// A, B. With C at 5.6 the lead passes the margin and C stays.
QList<ProcessSample> selectBusiest(const QList<ProcessSample>& ranked, int count, const QSet<qint32>& previous,
                                   double margin) {
    if (count < 1) return {};
    const QList<ProcessSample> top = ranked.mid(0, count);
    if (previous.isEmpty()) return top;

    QSet<qint32> selected;
    for (const auto& p : top) selected.insert(p.id);
    // These pointers refer to elements of top and ranked, so neither list may change while they
    // are in use.
    QList<const ProcessSample*> newcomers;
    for (const auto& p : top)
        if (!previous.contains(p.id)) newcomers.append(&p);
    QList<const ProcessSample*> dropped;
    qsizetype found = 0; // of previous, so the walk ends once all are met
    for (auto it = ranked.cbegin(); it != ranked.cend() && found < previous.size(); ++it) {
        if (!previous.contains(it->id)) continue;
        ++found;
        if (!selected.contains(it->id)) dropped.append(&*it);
    }

    // The weakest newcomer meets the strongest dropped member first.
    for (auto it = newcomers.crbegin(); it != newcomers.crend() && !dropped.isEmpty(); ++it) {
        const ProcessSample* d = dropped.first();
        // In a list ranked by cpu, the newcomers still to come are at least as strong and the
        // dropped members no stronger, so once one pair clears the margin the rest would too.
        if ((*it)->cpu > d->cpu + margin) break;
        selected.remove((*it)->id);
        selected.insert(d->id);
        dropped.removeFirst();
    }
    QList<ProcessSample> out;
    for (auto it = ranked.cbegin(); it != ranked.cend() && out.size() < selected.size(); ++it)
        if (selected.contains(it->id)) out.append(*it);
    return out;
}

SystemMonitor::SystemMonitor(SystemMonitorReaders readers, QObject* parent)
    : QObject(parent), readers_(std::move(readers)) {
    timer_.setTimerType(Qt::CoarseTimer); // lets the system coalesce wake-ups
    // The timer belongs to the monitor, so a tick can never reach a monitor that is gone.
    connect(&timer_, &QTimer::timeout, this, &SystemMonitor::refresh);
}

SystemMonitor::~SystemMonitor() = default;

void SystemMonitor::start(double seconds) {
    timer_.stop();
    // A value that is not finite becomes 3 seconds. The lower bound of 0.001 keeps the rounded
    // interval at 1 ms or more, since a timer set to 0 would fire on every turn of the event loop.
    const double capped = std::clamp(std::isfinite(seconds) ? seconds : 3.0, 0.001, kMaxMonitorInterval);
    timer_.setInterval(std::chrono::milliseconds(static_cast<qint64>(std::llround(capped * 1000))));
    // Queued, so the first pass runs from the event loop after start has returned, not inside the
    // caller.
    QMetaObject::invokeMethod(this, &SystemMonitor::refresh, Qt::QueuedConnection);
    timer_.start();
}

void SystemMonitor::stop() { timer_.stop(); }

void SystemMonitor::setLoading(bool loading) {
    if (isLoading_ == loading) return;
    isLoading_ = loading;
    emit isLoadingChanged();
}

void SystemMonitor::refresh() {
    if (isLoading_) return; // skipped, not queued
    setLoading(true);
    // This has to run before finishPass, because makeSnapshot copies the user and system averages
    // worked out here.
    updateCores();
    updateSwapOutRate();
    if (processDetail_ == ProcessDetail::full)
        runSweep([this] { finishPass(); });
    else
        finishPass();
}

// Uses the same loading flag as refresh, so the two never overlap; a request made during a pass is
// dropped.
void SystemMonitor::refreshProcesses() {
    if (isLoading_) return;
    setLoading(true);
    runSweep([this] {
        setLoading(false);
        emit passFinished();
    });
}

// The reader is copied into the task so the worker never touches the monitor. The continuation
// names the monitor as its context, so it runs on the monitor's thread and not at all once the
// monitor is destroyed. Until publishSweep stores the next baseline the member is moved from, so
// callers must hold the loading flag.
void SystemMonitor::runSweep(std::function<void()> then) {
    auto sample = readers_.sampleProcesses;
    // The baseline is needed only by the sweep, which hands back the next one: moved there, the old
    // one is freed on the worker rather than here.
    QtConcurrent::run(core::workPool(),
                      [sample, baseline = std::move(cpuBaseline_)] {
                          ProcessEnumerator::Sample s = sample(baseline);
                          SweepResult r;
                          r.processes = s.processes;
                          std::sort(r.processes.begin(), r.processes.end(), rankProcesses);
                          r.apps = groupAppUsages(s.processes);
                          std::sort(r.apps.begin(), r.apps.end(), rankAppUsages);
                          r.baseline = std::move(s.baseline);
                          return r;
                      })
        .then(this, [this, then = std::move(then)](SweepResult r) {
            publishSweep(std::move(r));
            then();
        });
}

void SystemMonitor::publishSweep(SweepResult r) {
    cpuBaseline_ = std::move(r.baseline);
    appUsages_ = std::move(r.apps);
    emit appUsagesChanged();
    processes_ = std::move(r.processes);
    emit processesChanged();
    // Comes last because it chooses from the process list stored just above.
    updateBusiest();
}

void SystemMonitor::finishPass() {
    {
        // The snapshot's memory, swap and pressure and the composition come from one reading.
        const SystemStats::SharedMemoryReading shared;
        snapshot_ = makeSnapshot();
        memoryComposition_ = readers_.memoryComposition();
    }
    // The shared reading is closed before any signal goes out, so it does not serve stale figures
    // to a slot that asks for memory itself.
    emit snapshotChanged();
    emit memoryCompositionChanged();
    if (lastError_) {
        lastError_.reset();
        emit lastErrorChanged();
    }
    appendHistory(snapshot_.totalCPU, snapshot_.sysCPU, memoryUsedPercent());
    // Lowered before passFinished, so a slot on that signal can start another pass.
    setLoading(false);
    emit passFinished();
}

void SystemMonitor::setProcessDetail(ProcessDetail detail) {
    if (detail == processDetail_) return;
    processDetail_ = detail;
    // Totals only: the sweeps pause, and the lists keep what they last showed until they resume.
    if (detail == ProcessDetail::totals) return;
    QMetaObject::invokeMethod(this, &SystemMonitor::refreshProcesses, Qt::QueuedConnection);
}

double SystemMonitor::memoryUsedPercent() const {
    if (snapshot_.totalMemoryBytes == 0) return 0;
    return static_cast<double>(snapshot_.usedMemoryBytes) / static_cast<double>(snapshot_.totalMemoryBytes) * 100.0;
}

void SystemMonitor::updateCores() {
    const auto current = readers_.coreTicks();
    if (!current) return;
    // With no earlier reading, or a different number of cores, there is nothing to compare, so the
    // reading only becomes the baseline and the published figures stay as they were.
    if (!previousCoreStates_ || previousCoreStates_->size() != current->size()) {
        previousCoreStates_ = current;
        return;
    }
    const QList<int> clusters = clusterByCore_ ? clusterByCore_() : QList<int>{};
    QList<CoreSample> cores;
    QList<double> usages;
    double userSum = 0, systemSum = 0;
    for (size_t i = 0; i < current->size(); ++i) {
        const auto& p = (*previousCoreStates_)[i];
        const auto& c = (*current)[i];
        const quint64 prevTotal = p.total();
        const quint64 curTotal = c.total();
        CoreSample s;
        s.id = static_cast<qint64>(i);
        s.clusterIndex = i < static_cast<size_t>(clusters.size()) ? clusters[static_cast<qsizetype>(i)] : 0;
        // A total that did not advance gives no usable span; the test also rules out a division by
        // zero.
        if (prevTotal < curTotal) {
            const double span = static_cast<double>(curTotal - prevTotal);
            s.userPercent = share(c.user, p.user, span);
            s.systemPercent = share(c.system, p.system, span);
            s.nicePercent = share(c.nice, p.nice, span);
        }
        cores.append(s);
        usages.append(std::min(100.0, s.userPercent + s.systemPercent + s.nicePercent));
        // Nice time counts as user time in the averages, though each core's sample keeps it apart.
        userSum += s.userPercent + s.nicePercent;
        systemSum += s.systemPercent;
    }
    cores_ = cores;
    coreUsages_ = usages;
    if (!cores.isEmpty()) {
        aggregateUserCPU_ = userSum / static_cast<double>(cores.size());
        aggregateSystemCPU_ = systemSum / static_cast<double>(cores.size());
    }
    // A changed core count restarts every core's history, since the old lists no longer line up
    // with the cores by index.
    if (coreHistory_.size() != usages.size()) {
        coreHistory_.clear();
        for (double u : usages) coreHistory_.append(QList<double>{u});
    } else {
        for (qsizetype i = 0; i < usages.size(); ++i) appendCapped(coreHistory_[i], usages[i]);
    }
    previousCoreStates_ = current;
    emit coresChanged();
}

void SystemMonitor::updateSwapOutRate() {
    const auto vm = readers_.vmStatistics();
    if (!vm) return;
    const quint64 bytes = vm->swapouts * (vm->pageSize ? vm->pageSize : 4096);
    const auto now = readers_.now();
    const std::optional<SwapReading> previous = previousSwapOut_;
    // Stored before the checks below, so after a counter reset the next pass measures from the new
    // value.
    previousSwapOut_ = SwapReading{bytes, now};
    if (!previous || bytes < previous->bytes) return; // first reading, or the counter was reset
    const double elapsed = std::chrono::duration<double>(now - previous->date).count();
    if (elapsed > 0) {
        // A rise of 8192 bytes over 2 seconds gives 4096 bytes per second.
        swapOutRate_ = static_cast<double>(bytes - previous->bytes) / elapsed;
        appendCapped(swapOutHistory_, swapOutRate_);
        emit swapOutChanged();
    }
}

ResourceSnapshot SystemMonitor::makeSnapshot() {
    ResourceSnapshot s;
    const auto memory = readers_.memoryUsage();
    s.usedMemoryBytes = memory.used;
    s.freeMemoryBytes = memory.free;
    s.totalMemoryBytes = memory.total;
    const auto disk = readers_.rootVolumeCapacity();
    s.diskTotalBytes = disk.total;
    s.diskUsedBytes = disk.used;
    s.diskPurgeableBytes = disk.purgeable;
    s.diskFreeBytes = disk.free;
    const auto swap = readers_.swapUsage();
    s.swapUsedBytes = swap.usedBytes;
    s.swapTotalBytes = swap.totalBytes;

    // Starts from the last figure, so a pass whose ticks are missing or did not advance repeats it
    // instead of falling to 0.
    s.totalCPU = snapshot_.totalCPU;
    seededHostTicks_ = false;
    if (const auto ticks = readers_.cpuTicks()) {
        if (!previousCPUTicks_) {
            seededHostTicks_ = true;
        } else if (ticks->total() > previousCPUTicks_->total()) {
            const quint64 used =
                ticks->used() > previousCPUTicks_->used() ? ticks->used() - previousCPUTicks_->used() : 0;
            // If used ticks grew by 30 while the total grew by 120, the load is 25 %.
            s.totalCPU = static_cast<double>(used) /
                         static_cast<double>(ticks->total() - previousCPUTicks_->total()) * 100.0;
        }
        previousCPUTicks_ = ticks;
    }
    s.userCPU = aggregateUserCPU_;
    s.sysCPU = aggregateSystemCPU_;
    s.pressureLevel = readers_.pressureLevel();
    return s;
}

void SystemMonitor::appendHistory(double total, double system, double memory) {
    // A pass that only seeded the host-wide ticks has no processor figure yet; handing on its 0 %
    // would record a false idle minute at every launch.
    if (onSample && !seededHostTicks_) onSample(total, memory);
    appendCapped(cpuHistory_, total);
    // The total comes from the host-wide ticks and the system share from the per-core averages,
    // two separate readings, so the share is held to at most the total.
    appendCapped(systemCPUHistory_, std::min(total, system > 0 ? system : 0.0));
    appendCapped(memoryHistory_, memory);
    emit historiesChanged();
}

void SystemMonitor::updateBusiest() {
    QSet<qint32> previous;
    for (const auto& p : busiest_) previous.insert(p.id);
    // The rows now shown are passed as the previous ones, which is what lets them hold their
    // places; the first call has none and takes the plain top six.
    QList<ProcessSample> next = selectBusiest(processes_, 6, previous, 0.5);
    if (next == busiest_) return; // the same rows with the same figures: nothing for the views to redo
    busiest_ = std::move(next);
    emit busiestChanged();
}

} // namespace kestrova::core
