/*
 * Decides at each wake-up whether the process needs a probe, and carries the probe through to
 * logs, stack samples and the watchdog. check() measures the heartbeat's silence, calls probe()
 * when one is due and returns the pause; probe() judges the new reading against the history. The
 * members need no lock because the watchdog's thread alone calls check(), and the shared
 * HeartbeatClock locks itself. Services are called synchronously, so a slow one delays the next
 * check.
 */
#include "health/WatchLoop.h"

#include "core/BenchmarkThreads.h"
#include "core/DiagnosticsJournal.h"
#include "core/Log.h"

#include <QDir>
#include <algorithm>

namespace kestrova::health {

WatchLoop::WatchLoop(HeartbeatClock& beat, Services services)
    : beat_(beat), s_(std::move(services)), start_(s_.clock->steady()) {}

double WatchLoop::since(std::chrono::steady_clock::time_point then) const {
    return std::chrono::duration<double>(s_.clock->steady() - then).count();
}

double WatchLoop::check() {
    const double stall = since(beat_.last());
    // Keeps the peak between probes: silences of 0.8, 3.1 and 0.5 s are reported as 3.1, although
    // none reached the stall limit.
    maxStall_ = std::max(maxStall_, stall);
    const bool stalled = stall >= stallSeconds;
    // The watch starts while the program is still launching, before its window exists: a reading then
    // would show a fraction of its threads, files and memory, and be the base every later one is
    // measured against. So the first regular probe waits for the main loop's first beat.
    const bool due = lastProbe_ ? since(*lastProbe_) >= regularInterval : beat_.beaten();
    if (due) {
        probe(stalled);
        // This probe already counts as the stall's own, so stallCaptured_ stays set.
        if (stalled) return 1;
        stallCaptured_ = false;
        return 2;
    }
    if (stalled) {
        // One extra probe per stall. While it lasts, later ones come only at the regular interval,
        // counted from this probe.
        if (!stallCaptured_) probe(true);
        return 1;
    }
    stallCaptured_ = false;
    return 2;
}

void WatchLoop::probe(bool stalled) {
    const auto steadyNow = s_.clock->steady();
    const QDateTime now = s_.clock->now();
    lastProbe_ = steadyNow;
    if (stalled) stallCaptured_ = true;

    const core::ShellCounters counters = s_.counters ? s_.counters() : core::ShellCounters{};
    HealthReading reading;
    reading.date = now;
    reading.uptime = std::chrono::duration<double>(steadyNow - start_).count();
    // The two counts are read at different moments, so their difference could dip below zero.
    // Forty threads with eight benchmark threads alive are reported as 32.
    reading.threads = std::max<std::int64_t>(0, s_.probe->threads() - core::benchmarkThreadsAlive().load());
    // Idle workers are part of threads and cannot exceed it. The clamp needs an upper bound of at
    // least 0, which the line above ensures.
    reading.poolThreads = std::clamp<std::int64_t>(s_.probe->poolThreads(), 0, reading.threads);
    reading.openFiles = s_.probe->openFiles();
    reading.footprintBytes = s_.probe->footprintBytes();
    reading.childrenRunning = counters.running;
    reading.childrenQueued = counters.queued;
    reading.mainStallSeconds = maxStall_;
    // Kept during a stall, so the first regular probe after recovery still reports its peak.
    if (!stalled) maxStall_ = 0;

    history_.append(reading);
    while (static_cast<std::size_t>(history_.size()) > historyLimit) history_.removeFirst();
    const QList<HealthIssue> issues = evaluateHealth(history_);
    const HealthSeverity state = overallSeverity(issues);

    std::optional<QDateTime> captured;
    if (state >= HealthSeverity::degraded
        && (!lastCapture_ || std::chrono::duration<double>(steadyNow - *lastCapture_).count() >= policy_.minimumInterval)) {
        const QString reason = issues.isEmpty() ? QStringLiteral("degraded") : issues.first().id();
        // Only a successful launch starts the 30-minute spacing; a failed one is tried again at
        // the next unwell probe.
        if (s_.capture && s_.capture(reason, now)) {
            captured = now;
            lastCapture_ = steadyNow;
        }
    }

    // Steady states below degraded are written every 900 s, about one probe in fifteen; a change
    // of severity or an unwell state is written at once.
    if (!lastSeverity_ || state >= HealthSeverity::degraded || state != *lastSeverity_ || !lastWrite_
        || std::chrono::duration<double>(steadyNow - *lastWrite_).count() >= journalInterval) {
        QString line = healthJournalLine(reading, issues);
        if (captured) line += QStringLiteral(" [captured]");
        core::appendJournalLine(line, QDir(s_.folder).filePath(QStringLiteral("health.log")), core::healthLogCap);
        lastWrite_ = steadyNow;
    }

    if (state >= HealthSeverity::degraded) {
        QStringList summaries;
        for (const auto& issue : issues) summaries.append(issue.summary);
        core::DiagnosticsJournal(s_.folder)
            .write(state == HealthSeverity::critical ? core::JournalLevel::error : core::JournalLevel::warning,
                   QStringLiteral("health"), summaries.join(QLatin1Char(' ')));
        core::Log::write(core::Log::health(), core::Log::Level::error,
                         QString::asprintf("unwell: threads=%lld stall=%fs state=%d", static_cast<long long>(reading.threads),
                                           reading.mainStallSeconds, static_cast<int>(state)));
    }

    // Updated only after the journal test above, which needs the previous severity.
    lastSeverity_ = state;
    // Comes last so that the log lines are on disk when applyProbe() rereads the tails.
    if (s_.publish) s_.publish(reading, issues, captured);
}

} // namespace kestrova::health
