#pragma once

#include "core/Shell.h"
#include "health/HealthIssue.h"
#include "platform/Clock.h"
#include "platform/SelfProbe.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>

namespace kestrova::health {

// The main thread's proof of life, shared with the watch loop: the monotonic time of the last beat.
class HeartbeatClock {
public:
    explicit HeartbeatClock(std::chrono::steady_clock::time_point now) : last_(now) {}
    void stamp(std::chrono::steady_clock::time_point now) {
        std::lock_guard lock(mutex_);
        last_ = now;
        beaten_ = true;
    }
    std::chrono::steady_clock::time_point last() const {
        std::lock_guard lock(mutex_);
        return last_;
    }
    // The main loop has beaten at least once: the launch that started the watch has run its course.
    bool beaten() const {
        std::lock_guard lock(mutex_);
        return beaten_;
    }

private:
    mutable std::mutex mutex_;
    std::chrono::steady_clock::time_point last_;
    bool beaten_ = false;
};

// The watchdog thread's state: one check() per wake-up, each returning how long to sleep.
class WatchLoop {
public:
    using Publish = std::function<void(const HealthReading&, const QList<HealthIssue>&, const std::optional<QDateTime>&)>;
    using Capture = std::function<std::optional<QString>(const QString& reason, const QDateTime& now)>;

    struct Services {
        const platform::Clock* clock = nullptr;
        platform::SelfProbe* probe = nullptr;
        QString folder;                                // diagnostics folder: health.log and errors.log
        Capture capture;                               // launches a stack sample
        std::function<core::ShellCounters()> counters; // the process-wide command counters
        Publish publish;
    };

    WatchLoop(HeartbeatClock& beat, Services services);

    // One check of the heartbeat, probing when due; returns the seconds to sleep before the next.
    double check();

    static constexpr double regularInterval = 60;
    static constexpr double stallSeconds = 4;
    static constexpr double journalInterval = 900;
    static constexpr std::size_t historyLimit = 360;

private:
    void probe(bool stalled);
    double since(std::chrono::steady_clock::time_point then) const;

    HeartbeatClock& beat_;
    Services s_;
    std::chrono::steady_clock::time_point start_;
    QList<HealthReading> history_;
    double maxStall_ = 0;
    std::optional<std::chrono::steady_clock::time_point> lastProbe_;
    std::optional<HealthSeverity> lastSeverity_;
    std::optional<std::chrono::steady_clock::time_point> lastWrite_;
    std::optional<std::chrono::steady_clock::time_point> lastCapture_;
    bool stallCaptured_ = false;
    CapturePolicy policy_;
};

} // namespace kestrova::health
