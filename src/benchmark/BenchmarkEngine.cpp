/*
 * Runs the chosen benchmark kinds on a separate thread and turns their outcome into signalled
 * state and a stored history. run() resets the state and starts the thread, which posts each stage
 * to reportStage() and its end to finish() through the Relay, so the engine's members change on
 * the engine's own thread. cancelRun() only raises a flag that the suite reads; the run ends when
 * finish() arrives. loadHistory() fills the list that finish() puts each completed run in front
 * of.
 */
#include "benchmark/BenchmarkEngine.h"

#include "benchmark/BenchmarkGPU.h"
#include "benchmark/BenchmarkHistory.h"
#include "core/BenchmarkThreads.h"
#include "core/LifecycleLog.h"
#include "core/SystemMonitor.h"
#include "core/CPUTopology.h"

#include <QDateTime>
#include <QFileInfo>
#include <QUuid>
#include <mutex>
#include <pthread.h>

namespace kestrova::benchmark {
using core::lifecycle;

// The run's thread reaches the engine only through this: a queued call while the engine lives, nothing
// once it is gone. Calls queued to one receiver arrive in the order they were made.
struct BenchmarkEngine::Relay {
    std::mutex lock;
    BenchmarkEngine* engine = nullptr;

    void post(std::function<void(BenchmarkEngine&)> call) {
        // Held while the call is queued, so the destructor cannot clear `engine` between the test
        // and the use. The call itself runs later, outside the lock, and Qt drops it if the engine
        // is destroyed first.
        std::lock_guard hold(lock);
        if (!engine) return;
        BenchmarkEngine* target = engine;
        QMetaObject::invokeMethod(target, [target, call = std::move(call)] { call(*target); }, Qt::QueuedConnection);
    }
};

BenchmarkEngine::BenchmarkEngine(core::SystemMonitor& monitor, QObject* parent)
    : QObject(parent), monitor_(monitor), suite_([](const QList<BenchmarkKind>& kinds, std::int64_t threads,
                                                    const BenchmarkCancellation& cancellation,
                                                    const BenchmarkProgress& progress) {
          return runBenchmarkSuite(kinds, threads, cancellation, progress);
      }),
      gpuName_([]() -> std::optional<QString> {
          const auto device = BenchmarkGPU::systemDevice();
          return device ? std::optional<QString>(device->name) : std::nullopt;
      }),
      relay_(std::make_shared<Relay>()) {
    relay_->engine = this;
    BenchmarkDisk::removeStale();
    qCDebug(lifecycle).noquote() << "BenchmarkEngine constructed";
}

BenchmarkEngine::~BenchmarkEngine() {
    {
        // The order matters: the relay is cut first, so nothing more is queued to a dying object,
        // then the run is cancelled, then joined. The lock must be released before the join,
        // because the thread takes it in post() and would otherwise wait forever.
        std::lock_guard hold(relay_->lock);
        relay_->engine = nullptr;
    }
    if (cancellation_) cancellation_->cancel();
    if (task_.joinable()) task_.join();
}

void BenchmarkEngine::run(const QSet<BenchmarkKind>& kinds) {
    if (isRunning_) return;
    QList<BenchmarkKind> order;
    // Walking the fixed list gives the same order on each run, which a QSet's own iteration does
    // not promise. An empty set selects every kind.
    for (BenchmarkKind kind : allBenchmarkKinds)
        if (kinds.isEmpty() || kinds.contains(kind)) order.append(kind);
    if (order.isEmpty()) return;
    // The previous run's thread posted its end already; this only reaps it.
    if (task_.joinable()) task_.join();

    // Set before the first signal goes out, so a slot that calls run() in response returns at
    // once.
    isRunning_ = true;
    setProgress(0);
    stageTotal_ = order.size();
    stageResults_.clear();
    setLastError(std::nullopt);
    // Taken before the thread starts, so the recorded CPU load is not the benchmark's own.
    RunConditions conditions = RunConditions::capture(monitor_.snapshot().totalCPU);
    const std::int64_t threads = std::max(1, core::CPUTopology::current().logicalCores);
    // Each run gets a new flag, so an earlier cancel cannot stop this one.
    cancellation_ = std::make_shared<BenchmarkCancellation>();
    emit isRunningChanged();
    emit stageTotalChanged();
    emit stageResultsChanged();

    // Counted before the thread exists, so there is no moment when it runs uncounted.
    core::benchmarkThreadsAlive() += 1;
    // The thread works on copies and does not capture `this`; the relay is its one way back to the
    // engine.
    task_ = std::thread([relay = relay_, suite = suite_, gpuName = gpuName_, flag = cancellation_, order, threads,
                         conditions]() mutable {
        pthread_setname_np(pthread_self(), "Kestrova.bench");
        const BenchmarkProgress progress = [relay](const QString& label, const std::optional<BenchmarkResult>& result,
                                                   std::int64_t done, std::int64_t total) {
            relay->post([=](BenchmarkEngine& e) { e.reportStage(label, result, done, total); });
        };
        const QList<BenchmarkResult> results = suite(order, threads, *flag, progress);
        // The device search may load the compute runtime: here, never on the main thread.
        if (gpuName) conditions.gpuName = gpuName();
        // Taken off before the end is posted, so finish() no longer sees this thread in the count.
        core::benchmarkThreadsAlive() -= 1;
        // The flag is read when the queued call runs, not here: a cancel that comes after the last
        // test but before finish() still marks the run as cancelled.
        relay->post([=](BenchmarkEngine& e) { e.finish(results, flag->cancelled(), conditions); });
    });
}

void BenchmarkEngine::runKinds(const QStringList& rawKinds) {
    QSet<BenchmarkKind> kinds;
    // Unknown names are dropped and the rest still run. An empty list passes through as an empty
    // set and runs everything.
    for (const QString& raw : rawKinds)
        if (const auto kind = benchmarkKindFromRaw(raw)) kinds.insert(*kind);
    // Names that all fail to parse must not turn into "everything".
    if (kinds.isEmpty() && !rawKinds.isEmpty()) return;
    run(kinds);
}

void BenchmarkEngine::cancelRun() {
    if (cancellation_) cancellation_->cancel();
}

void BenchmarkEngine::prepareDevice() { BenchmarkGPU::prepare(); }

void BenchmarkEngine::reportStage(const QString& label, const std::optional<BenchmarkResult>& result, std::int64_t done,
                                  std::int64_t total) {
    if (currentStage_ != label) {
        currentStage_ = label;
        emit currentStageChanged();
    }
    if (stageTotal_ != total) {
        stageTotal_ = total;
        emit stageTotalChanged();
    }
    if (result) {
        stageResults_.append(*result);
        emit stageResultsChanged();
    }
    // With 3 of 8 stages done this gives 0.375; a total below 1 gives 0 and avoids the division.
    setProgress(total < 1 ? 0.0 : static_cast<double>(done) / static_cast<double>(total));
}

void BenchmarkEngine::finish(const QList<BenchmarkResult>& results, bool cancelled, const RunConditions& conditions) {
    // Posting this call was the thread's last step, so the join is brief.
    if (task_.joinable()) task_.join();
    isRunning_ = false;
    currentStage_.reset();
    cancellation_.reset();
    emit isRunningChanged();
    emit currentStageChanged();
    // A cancelled run leaves the progress where it stopped.
    if (!cancelled) setProgress(1);

    // Kinds that gave no value still have an entry in the results. A run made of those alone is
    // not recorded, and the latest run stays as it was.
    const bool anyValue = std::any_of(results.begin(), results.end(), [](const BenchmarkResult& r) { return r.value.has_value(); });
    if (!anyValue) {
        if (cancelled) setLastError(QStringLiteral("Cancelled before any test finished."));
        return;
    }
    BenchmarkRun run;
    run.id = QUuid::createUuid();
    // Whole seconds, as the file keeps them, so the run read back is the run shown.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    run.date = QDateTime::fromSecsSinceEpoch(now.toSecsSinceEpoch(), Qt::UTC);
    run.conditions = conditions;
    run.results = results;
    // Set before the cancel test below, so partial results are shown although they stay out of the
    // history.
    latest_ = run;
    emit latestChanged();
    if (cancelled) {
        setLastError(QStringLiteral("Cancelled — partial results are shown but not saved to history."));
        return;
    }
    // Newest first: loadHistory() relies on this when it takes the first entry as the latest run.
    QList<BenchmarkRun> next{run};
    next.append(history_);
    history_ = trimmedBenchmarkHistory(next);
    emit historyChanged();
    // Called for completed runs only, and before the save, so it does not depend on the disk.
    if (onRunRecorded) onRunRecorded(run.composite());

    const QString url = benchmarkHistoryURL();
    bool saved = false;
    // An unreadable file that could not be moved aside is never written over; once it is gone (the user
    // removed it) there is nothing left to keep.
    if (historyStuck_) {
        const QFileInfo stored(url);
        // exists() follows links and is false for a dangling one, so the link itself is tested as
        // well.
        historyStuck_ = stored.exists() || stored.isSymLink();
    }
    // While the file is stuck, `saved` stays false and the user gets the same message as for a
    // failed write; the run remains in the list in memory.
    if (!historyStuck_) saved = saveBenchmarkHistory(history_, url);
    if (!saved) setLastError(QStringLiteral("Results are shown but could not be saved to disk."));
}

void BenchmarkEngine::loadHistory() {
    qCDebug(lifecycle).noquote() << "BenchmarkEngine loadHistory";
    LoadedBenchmarkHistory loaded = loadBenchmarkHistory(benchmarkHistoryURL());
    historyStuck_ = loaded.stuck;
    historyLoaded_ = true;
    history_ = std::move(loaded.runs);
    if (history_.isEmpty()) latest_.reset();
    else latest_ = history_.first();
    emit historyChanged();
    emit latestChanged();
}

void BenchmarkEngine::setLastError(std::optional<QString> text) {
    // Setting an equal value emits nothing, so listeners hear of real changes only.
    if (lastError_ == text) return;
    lastError_ = std::move(text);
    emit lastErrorChanged();
}

void BenchmarkEngine::setProgress(double value) {
    if (progress_ == value) return;
    progress_ = value;
    emit progressChanged();
}

} // namespace kestrova::benchmark
