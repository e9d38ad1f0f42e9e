/*
 * Judges a history of health readings against thresholds and words the result. evaluateHealth
 * turns the history into issues, overallSeverity reduces those to the worst level, and
 * healthJournalLine writes a reading with its issues as one line of text. The remaining functions
 * convert severities and issue kinds to and from their raw numbers and names. No state is kept
 * between calls, so the caller has to supply the whole history each time.
 */
#include "health/HealthIssue.h"

#include "core/Iso8601.h"

#include <algorithm>
#include <array>

namespace kestrova::health {
namespace {

// Indexed by the value of Kind, so the order has to match that enum. The names are read back by
// kindFromName, so renaming one makes text stored under the old name unrecognised.
constexpr std::array<const char*, 6> kindNames = {"threadsHigh", "threadsGrowing", "mainThreadStalled",
                                                  "filesHigh", "footprintGrowing", "subprocessBacklog"};

} // namespace

// Checks the range before the cast, so a number from outside cannot become a severity that the
// switches do not cover.
std::optional<HealthSeverity> healthSeverityFromRaw(int raw) {
    if (raw < 0 || raw > 3) return std::nullopt;
    return static_cast<HealthSeverity>(raw);
}

QString healthSeverityName(HealthSeverity severity) {
    switch (severity) {
    case HealthSeverity::healthy: return QStringLiteral("healthy");
    case HealthSeverity::watch: return QStringLiteral("watch");
    case HealthSeverity::degraded: return QStringLiteral("degraded");
    case HealthSeverity::critical: return QStringLiteral("critical");
    }
    return QStringLiteral("healthy");
}

QString HealthIssue::kindName(Kind kind) { return QString::fromLatin1(kindNames[static_cast<std::size_t>(kind)]); }

// The match is exact and case-sensitive; an unknown name gives no kind instead of a default one.
std::optional<HealthIssue::Kind> HealthIssue::kindFromName(const QString& name) {
    for (std::size_t i = 0; i < kindNames.size(); ++i)
        if (name == QLatin1String(kindNames[i])) return static_cast<Kind>(i);
    return std::nullopt;
}

// Expects the oldest reading first and the newest last. The checks are independent, so one call
// can report several issues; an empty history reports none.
QList<HealthIssue> evaluateHealth(const QList<HealthReading>& history, const HealthThresholds& t) {
    QList<HealthIssue> issues;
    if (history.isEmpty()) return issues;
    const HealthReading& latest = history.last();
    const HealthReading& first = history.first();
    using Kind = HealthIssue::Kind;

    if (latest.threads >= t.threadsWatch) {
        // The highest limit is tested first; otherwise a critical count would already be satisfied
        // by a lower level.
        const auto severity = latest.threads >= t.threadsCritical   ? HealthSeverity::critical
                              : latest.threads >= t.threadsDegraded ? HealthSeverity::degraded
                                                                    : HealthSeverity::watch;
        issues.append({Kind::threadsHigh, severity,
                       QStringLiteral("%1 threads in use.").arg(latest.threads)});
    }

    // The trend checks wait for enough readings, since a rise over a few samples says little. The
    // level checks outside this block work from a single reading.
    if (history.size() >= t.minimumHistory) {
        // Pool workers are started as work comes and end by themselves once it stops, so a program that
        // has only been used reads as one that leaks until they expire; the growth leaves them out.
        const auto lasting = [](const HealthReading& r) { return r.threads - r.poolThreads; };
        // Lasting counts of 20, 22, 22 and 25 give a smallest value of 20 and a growth of 5. A
        // single fall anywhere, as in 20, 25, 24, clears neverFell and rules the issue out.
        std::int64_t smallest = lasting(latest);
        bool neverFell = true;
        for (qsizetype i = 0; i < history.size(); ++i) {
            smallest = std::min(smallest, lasting(history[i]));
            if (i > 0 && lasting(history[i]) < lasting(history[i - 1])) neverFell = false;
        }
        const std::int64_t growth = lasting(latest) - smallest;
        // At the critical level threadsHigh already reports the count, so the milder growth
        // warning is left out.
        if (neverFell && growth >= t.threadGrowth && latest.threads < t.threadsCritical)
            issues.append({Kind::threadsGrowing, HealthSeverity::watch,
                           QStringLiteral("Thread count has risen by %1 and never come back down.").arg(growth)});

        // The values are unsigned, so the subtraction is made only when the latest is larger;
        // otherwise it would wrap to a huge growth.
        if (latest.footprintBytes > first.footprintBytes) {
            const std::uint64_t growth = latest.footprintBytes - first.footprintBytes;
            qsizetype drops = 0;
            for (qsizetype i = 1; i < history.size(); ++i)
                if (history[i].footprintBytes < history[i - 1].footprintBytes) ++drops;
            // Memory fluctuates, so some falls are tolerated, up to a sixth of the readings in
            // whole numbers: 30 readings allow 5 drops, 5 readings allow none. The shift by 20
            // turns bytes into units of 1048576, so 52428800 reads as 50 MB.
            if (growth >= t.footprintGrowthBytes && drops <= history.size() / 6)
                issues.append({Kind::footprintGrowing, HealthSeverity::watch,
                               QStringLiteral("Memory use has grown by %1 MB and is not coming back.").arg(growth >> 20)});
        }
    }

    // A stall has no watch level: once it reaches the lower limit it is degraded at least.
    if (latest.mainStallSeconds >= t.stallDegradedSeconds) {
        const auto severity = latest.mainStallSeconds >= t.stallCriticalSeconds ? HealthSeverity::critical : HealthSeverity::degraded;
        issues.append({Kind::mainThreadStalled, severity,
                       QString::asprintf("The interface stopped responding for %.0f seconds.", latest.mainStallSeconds)});
    }

    if (latest.openFiles >= t.filesWatch)
        issues.append({Kind::filesHigh, latest.openFiles >= t.filesCritical ? HealthSeverity::critical : HealthSeverity::watch,
                       QStringLiteral("%1 files or sockets are open.").arg(latest.openFiles)});

    if (latest.childrenQueued >= t.queuedBacklog)
        issues.append({Kind::subprocessBacklog, HealthSeverity::degraded,
                       QStringLiteral("%1 system commands are waiting; %2 are running.").arg(latest.childrenQueued).arg(latest.childrenRunning)});

    // Worst first. The stable sort keeps issues of equal severity in the order of the checks
    // above, so the list does not reshuffle between calls.
    std::stable_sort(issues.begin(), issues.end(),
                     [](const HealthIssue& a, const HealthIssue& b) { return a.severity > b.severity; });
    return issues;
}

// Relies on the severities being ordered from healthy up to critical; an empty list stays healthy.
HealthSeverity overallSeverity(const QList<HealthIssue>& issues) {
    HealthSeverity worst = HealthSeverity::healthy;
    for (const auto& issue : issues) worst = std::max(worst, issue.severity);
    return worst;
}

QString healthJournalLine(const HealthReading& r, const QList<HealthIssue>& issues) {
    QStringList kinds;
    for (const auto& issue : issues) kinds.append(issue.id());
    // Fractions are cut and bytes become whole megabytes: an uptime of 125.8 gives "up=125s" and
    // 209715200 bytes give "mem=200MB". "kids" shows running plus waiting commands, and the issue
    // ids close the line, separated by commas.
    return core::formatIso8601(r.date)
           + QStringLiteral(" up=%1s threads=%2 fds=%3 ").arg(static_cast<std::int64_t>(r.uptime)).arg(r.threads).arg(r.openFiles)
           + QStringLiteral("mem=%1MB kids=%2+%3 ").arg(r.footprintBytes >> 20).arg(r.childrenRunning).arg(r.childrenQueued)
           + QString::asprintf("stall=%.1fs ", r.mainStallSeconds)
           + QStringLiteral("state=") + healthSeverityName(overallSeverity(issues)) + QLatin1Char(' ') + kinds.join(QLatin1Char(','));
}

} // namespace kestrova::health
