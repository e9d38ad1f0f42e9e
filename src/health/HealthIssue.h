#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

namespace kestrova::health {

// How well the program is doing, ordered by raw value.
enum class HealthSeverity : int { healthy = 0, watch = 1, degraded = 2, critical = 3 };

std::optional<HealthSeverity> healthSeverityFromRaw(int raw);
QString healthSeverityName(HealthSeverity severity);

// One probe of the program's own process.
struct HealthReading {
    QDateTime date;
    double uptime = 0;            // seconds since the watchdog started
    std::int64_t threads = 0;
    std::int64_t poolThreads = 0; // of threads, idle pool workers that end by themselves
    std::int64_t openFiles = 0;
    std::uint64_t footprintBytes = 0;
    std::int64_t childrenRunning = 0;
    std::int64_t childrenQueued = 0;
    double mainStallSeconds = 0;  // longest main-thread silence since the previous regular probe

    friend bool operator==(const HealthReading&, const HealthReading&) = default;
};

// One finding about the program's own health; `id` is the kind's name.
struct HealthIssue {
    enum class Kind { threadsHigh, threadsGrowing, mainThreadStalled, filesHigh, footprintGrowing, subprocessBacklog };

    Kind kind = Kind::threadsHigh;
    HealthSeverity severity = HealthSeverity::healthy;
    QString summary;

    QString id() const { return kindName(kind); }
    static QString kindName(Kind kind);
    static std::optional<Kind> kindFromName(const QString& name);

    friend bool operator==(const HealthIssue&, const HealthIssue&) = default;
};

struct HealthThresholds {
    std::int64_t threadsWatch = 32;
    std::int64_t threadsDegraded = 44;
    std::int64_t threadsCritical = 56;
    std::int64_t threadGrowth = 8;
    std::int64_t filesWatch = 1500;
    std::int64_t filesCritical = 8000;
    std::uint64_t footprintGrowthBytes = 629145600;
    double stallDegradedSeconds = 4.0;
    double stallCriticalSeconds = 15.0;
    std::int64_t queuedBacklog = 12;
    std::int64_t minimumHistory = 6;
};

// Spacing of automatic stack samples and how many sample files stay.
struct CapturePolicy {
    double minimumInterval = 1800;
    std::int64_t keep = 6;
};

// The issues of the newest reading in the light of the whole history (oldest first), most severe first.
QList<HealthIssue> evaluateHealth(const QList<HealthReading>& history, const HealthThresholds& thresholds = {});

// The highest severity among `issues`; healthy when there are none.
HealthSeverity overallSeverity(const QList<HealthIssue>& issues);

// The "health.log" line of one probe, without line end.
QString healthJournalLine(const HealthReading& reading, const QList<HealthIssue>& issues);

} // namespace kestrova::health
