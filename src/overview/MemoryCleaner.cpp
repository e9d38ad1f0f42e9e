/*
 * Raises free memory by claiming and touching large regions until a limit is met, then releasing
 * them all. boost() starts a run and arms a watchdog; a detached thread waits for the previous
 * worker, measures free memory around its own worker and posts the gain back to the cleaner's
 * thread, where finishRun() shows it. Each run carries an id, and a result or timer with an
 * outdated id is ignored. Phases are set from boost(), finishRun() and timer callbacks, while the
 * mutex guards the state shared with the threads.
 */
#include "overview/MemoryCleaner.h"

#include "core/Formatters.h"

#include <QMetaObject>
#include <algorithm>
#include <string>
#include <future>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <vector>

namespace kestrova::overview {
namespace {

using std::chrono::milliseconds;

constexpr int kCriticalAbove = 3;
constexpr milliseconds kSettlePause{1200};
constexpr milliseconds kWatchdog{35'000};
constexpr milliseconds kIdleAfterFailure{8'000};
constexpr milliseconds kIdleAfterDone{30'000};

// An unreadable level does not count as critical, so it neither blocks a run nor stops one. Level
// 3 passes, level 4 does not.
bool critical(const std::optional<int>& level) { return level && *level > kCriticalAbove; }

// Linux rejects a longer name outright instead of shortening it, hence the cut to 15 characters
// before the call.
void nameThisThread() {
    // The kernel keeps 15 characters of a thread's name; the rest is cut off as Qt does for QThreads.
    const std::string name = std::string(MemoryCleaner::kWorkerThreadName).substr(0, 15);
    pthread_setname_np(pthread_self(), name.c_str());
}

} // namespace

// State the cleaner's threads share with it. owner is cleared when the cleaner goes, so a run that ends
// later never calls into a destroyed object; lastWorker lets a new run wait for an abandoned worker.
struct MemoryCleaner::Shared {
    std::mutex mutex;
    MemoryCleaner* owner = nullptr;
    std::shared_future<void> lastWorker;
};

std::optional<QString> MemoryCleaner::Phase::statusText() const {
    switch (kind) {
    case PhaseKind::idle: return std::nullopt;
    case PhaseKind::running: return QStringLiteral("Freeing memory…");
    case PhaseKind::done:
        // A gain of 0 is still a finished run and gets its own wording instead of an amount of
        // zero.
        if (freedBytes == 0) return QStringLiteral("Nothing left to free — memory is already tidy");
        return QStringLiteral("Increased free memory: ") + core::formatBytes(freedBytes);
    case PhaseKind::failed: return message;
    }
    return std::nullopt;
}

MemoryCleaner::MemoryCleaner(QObject* parent) : MemoryCleaner(MemoryCleanerPlatform::makeDefault(), parent) {}

MemoryCleaner::MemoryCleaner(std::shared_ptr<MemoryCleanerPlatform> platform, QObject* parent)
    : QObject(parent), platform_(std::move(platform)), shared_(std::make_shared<Shared>()) {
    shared_->owner = this;
}

MemoryCleaner::~MemoryCleaner() {
    // Taking the lock waits for a run that is just posting its result, so owner cannot vanish
    // between its check and its use.
    std::lock_guard lock(shared_->mutex);
    shared_->owner = nullptr;
}

// Setting an equal phase emits nothing, so repeated returns to idle go unnoticed.
void MemoryCleaner::setPhase(Phase p) {
    if (phase_ == p) return;
    phase_ = std::move(p);
    emit phaseChanged();
}

void MemoryCleaner::boost() {
    if (isRunning()) return;
    // Checked before the run gets an id or a thread: under critical pressure, claiming more memory
    // would make matters worse.
    if (critical(platform_->pressureLevel())) {
        setPhase(Phase::failed(kCriticalText));
        returnToIdleAfter(kIdleAfterFailure);
        return;
    }
    setPhase(Phase::running());
    const int id = ++runID_;

    // Armed before the thread starts, so time spent waiting for an abandoned worker counts towards
    // the limit as well.
    platform_->after(kWatchdog, this, [this, id] { watchdogFired(id); });

    // Chain this run's worker behind the previous one, which may still run after an abandonment.
    auto workerDone = std::make_shared<std::promise<void>>();
    std::shared_future<void> previous;
    {
        std::lock_guard lock(shared_->mutex);
        // Reading the old future and storing the new one under one lock keeps the chain unbroken:
        // each run waits for exactly the one before it.
        previous = std::exchange(shared_->lastWorker, workerDone->get_future().share());
    }

    // The thread holds its own shares of the platform and the shared state, so both outlive the
    // cleaner if it is destroyed mid-run. It does not capture this.
    std::thread([platform = platform_, shared = shared_, limits = limits_, previous, workerDone, id] {
        nameThisThread();
        // Waiting first also keeps the abandoned worker's release out of this run's gain.
        if (previous.valid()) previous.wait();
        const quint64 before = platform->freeMemoryBytes().value_or(0);
        // Capturing by reference works because the join below keeps these locals alive until the
        // worker ends.
        std::thread worker([&] {
            nameThisThread();
            boostWorker(*platform, limits);
        });
        worker.join();
        // Signalled before the pause, as the regions are released by now and a following run need
        // not wait for the measurement.
        workerDone->set_value();

        platform->settle(kSettlePause);
        const quint64 after = platform->freeMemoryBytes().value_or(0);
        // The values are unsigned, so a drop must be caught: 5 GiB before and 4 GiB after give 0,
        // not a huge wrapped number.
        const quint64 gain = after >= before ? after - before : 0;

        std::lock_guard lock(shared->mutex);
        if (MemoryCleaner* owner = shared->owner) {
            // Queued, so finishRun() runs in the owner's thread and not under this lock. Qt
            // discards the call if the owner is destroyed before it is delivered.
            QMetaObject::invokeMethod(owner, [owner, id, gain] { owner->finishRun(id, gain); }, Qt::QueuedConnection);
        }
    }).detach();
}

void MemoryCleaner::finishRun(int id, quint64 gain) {
    if (id != runID_) return; // abandoned: its result is dropped
    setPhase(Phase::done(gain, platform_->now()));
    // A run without gain leaves the last result standing and does not call onFreed.
    if (gain > 0) {
        if (onFreed) onFreed(gain);
        lastResult_ = MemoryFreedOutcome{};
        lastResult_->freedBytes = gain;
        emit lastResultChanged();
    }
    returnToIdleAfter(kIdleAfterDone);
}

void MemoryCleaner::watchdogFired(int id) {
    // A finished run keeps its id until the next one starts, so the id alone does not show that it
    // is over.
    if (id != runID_ || !isRunning()) return;
    // Retires the id, so the abandoned run's late result is dropped by finishRun(). The worker
    // itself is not stopped.
    ++runID_;
    setPhase(Phase::failed(kTooLongText));
    returnToIdleAfter(kIdleAfterFailure);
}

void MemoryCleaner::returnToIdleAfter(milliseconds delay) {
    // No run check on purpose: an earlier run's return also ends a later done or failed display.
    platform_->after(delay, this, [this] {
        if (!isRunning()) setPhase(Phase::idle());
    });
}

quint64 MemoryCleaner::workerTarget(quint64 physical, quint64 available, std::optional<quint64> cgroupHeadroom) {
    // Dividing before multiplying avoids overflow. With 16 GiB physical the cap is 12; 10
    // available lowers it to 10, and a headroom of 2 to 2.
    quint64 target = std::min(physical / 4 * 3, available);
    if (cgroupHeadroom) target = std::min(target, *cgroupHeadroom);
    return target;
}

MemoryCleaner::WorkerReport MemoryCleaner::boostWorker(MemoryCleanerPlatform& p, const WorkerLimits& limits) {
    WorkerReport report;
    if (limits.target) {
        const auto headroom = p.cgroupHeadroomBytes();
        // A fixed target skips the physical and available limits but still respects the cgroup's
        // headroom.
        report.target = headroom ? std::min(*limits.target, *headroom) : *limits.target;
    } else {
        report.target = workerTarget(p.physicalMemoryBytes(), p.availableMemoryBytes(), p.cgroupHeadroomBytes());
    }
    if (report.target == 0) return report;

    auto& regions = p.regions();
    const auto start = p.steadyNow();
    const auto outOfTime = [&] { return p.steadyNow() - start >= limits.timeLimit; };
    const std::size_t pageSize = regions.pageSize();
    const std::size_t pages = limits.regionBytes / pageSize;
    // At least one page per step, since a step of 0 would never end the touch loop.
    const std::size_t step = std::max<std::size_t>(limits.clockCheckPages, 1);
    std::vector<void*> claimed;
    quint64 claimedBytes = 0;

    // The checks run before each allocation, so a limit already reached claims nothing. The target
    // is tested after a region is added and can be passed by less than one region: 100 MiB in
    // regions of 64 ends at 128.
    while (true) {
        if (outOfTime()) { report.stop = WorkerStop::timeLimit; break; }
        const auto free = p.freeMemoryBytes();
        if (!free) { report.stop = WorkerStop::statsUnreadable; break; }
        if (*free <= limits.freeFloorBytes) { report.stop = WorkerStop::freeFloor; break; }
        if (critical(p.pressureLevel())) { report.stop = WorkerStop::criticalPressure; break; }
        void* region = regions.allocate(limits.regionBytes);
        if (!region) { report.stop = WorkerStop::refused; break; }
        claimed.push_back(region);
        // The clock is read only between runs of 1024 pages; a late limit leaves the rest untouched.
        for (std::size_t from = 0; from < pages; from += step) {
            if (from > 0 && outOfTime()) break;
            regions.touchPages(region, from, std::min(from + step, pages), pageSize);
        }
        claimedBytes += limits.regionBytes;
        if (claimedBytes >= report.target) { report.stop = WorkerStop::targetReached; break; }
    }

    // Every exit from the loop leads here, so all claimed regions are given back whatever the stop
    // reason. Until then they are held together, which is what builds up the demand.
    for (void* region : claimed) regions.release(region, limits.regionBytes);
    report.regionsClaimed = int(claimed.size());
    return report;
}

} // namespace kestrova::overview
