#pragma once

#include "overview/MemoryCleanerPlatform.h"
#include "overview/MemoryFreedOutcome.h"

#include <QDateTime>
#include <QObject>
#include <QtQml/qqml.h>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace kestrova::overview {

// Frees memory on request: a worker thread briefly claims a large share of the available memory in
// 128 MiB regions, touching one byte per page so the kernel must give up cached pages, then releases it
// all; the gain in free memory is the run's result. Lives on the main thread for the life of the process.
class MemoryCleaner : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The memory cleaner is the program's own.")
    Q_PROPERTY(PhaseKind phaseKind READ phaseKind NOTIFY phaseChanged)
    Q_PROPERTY(bool running READ isRunning NOTIFY phaseChanged)
    Q_PROPERTY(QString statusText READ statusTextOrEmpty NOTIFY phaseChanged)
public:
    enum class PhaseKind { idle, running, done, failed };
    Q_ENUM(PhaseKind)

    struct Phase {
        PhaseKind kind = PhaseKind::idle;
        quint64 freedBytes = 0; // done
        QDateTime at;           // done
        QString message;        // failed

        static Phase idle() { return {}; }
        static Phase running() { return {PhaseKind::running, 0, {}, {}}; }
        static Phase done(quint64 freed, QDateTime when) { return {PhaseKind::done, freed, std::move(when), {}}; }
        static Phase failed(QString text) { return {PhaseKind::failed, 0, {}, std::move(text)}; }

        // What the clean controls say about this phase; none while idle.
        std::optional<QString> statusText() const;
        bool operator==(const Phase&) const = default;
    };

    // The worker's limits; tests shrink the target, production keeps these values.
    struct WorkerLimits {
        std::size_t regionBytes = std::size_t(128) << 20;
        std::size_t clockCheckPages = 1024;
        std::chrono::milliseconds timeLimit{20'000};
        quint64 freeFloorBytes = quint64(256) << 20;
        std::optional<quint64> target; // replaces ¾ of physical memory and the available figure
    };

    enum class WorkerStop { noTarget, timeLimit, freeFloor, statsUnreadable, criticalPressure, refused, targetReached };

    struct WorkerReport {
        quint64 target = 0;
        int regionsClaimed = 0;
        WorkerStop stop = WorkerStop::noTarget;
    };

    static constexpr const char* kWorkerThreadName = "Kestrova.memoryBoost";
    static inline const QString kCriticalText =
        QStringLiteral("Memory pressure is critical — the system is already reclaiming as fast as it can.");
    static inline const QString kTooLongText =
        QStringLiteral("Freeing memory took too long and was abandoned. Nothing was lost.");

    explicit MemoryCleaner(QObject* parent = nullptr);
    explicit MemoryCleaner(std::shared_ptr<MemoryCleanerPlatform> platform, QObject* parent = nullptr);
    ~MemoryCleaner() override;

    // Starts a run, or refuses it at critical pressure; ignored while a run is under way.
    Q_INVOKABLE void boost();

    const Phase& phase() const { return phase_; }
    PhaseKind phaseKind() const { return phase_.kind; }
    bool isRunning() const { return phase_.kind == PhaseKind::running; }
    QString statusTextOrEmpty() const { return phase_.statusText().value_or(QString()); }
    // The last run that freed a positive amount; never cleared.
    const std::optional<MemoryFreedOutcome>& lastResult() const { return lastResult_; }
    int runID() const { return runID_; }

    void setWorkerLimits(WorkerLimits limits) { limits_ = limits; }

    // Set once by the service container; called on the main thread with a positive gain.
    std::function<void(quint64)> onFreed;

    // min(⌊physical / 4⌋ × 3, available), further capped by the control group's headroom.
    static quint64 workerTarget(quint64 physical, quint64 available, std::optional<quint64> cgroupHeadroom);
    // The worker itself, run on the boost thread; touches no state of the cleaner.
    static WorkerReport boostWorker(MemoryCleanerPlatform& platform, const WorkerLimits& limits);

signals:
    void phaseChanged();
    void lastResultChanged();

private:
    struct Shared;

    void setPhase(Phase p);
    void returnToIdleAfter(std::chrono::milliseconds delay);
    void watchdogFired(int id);
    void finishRun(int id, quint64 gain);

    std::shared_ptr<MemoryCleanerPlatform> platform_;
    std::shared_ptr<Shared> shared_;
    WorkerLimits limits_;
    Phase phase_;
    std::optional<MemoryFreedOutcome> lastResult_;
    int runID_ = 0;
};

} // namespace kestrova::overview
