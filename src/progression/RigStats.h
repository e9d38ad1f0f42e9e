#pragma once

#include <QDateTime>
#include <QMap>
#include <QSet>
#include <QString>
#include <limits>
#include <optional>

namespace kestrova::progression {

// The twenty counters of the progression record. The field order is also the key order of the file.
// Days (scansPaidOn, lastReclaimDay, lastBenchmarkDay) are starts of local days, kept as UTC instants.
struct RigStats {
    quint64 bytesReclaimed = 0;
    qint64 itemsReclaimed = 0;
    qint64 benchmarkRuns = 0;
    std::optional<double> bestComposite;
    QSet<QString> sectionsVisited; // section raw values
    qint64 dayStreak = 0;
    qint64 bestDayStreak = 0;
    qint64 daysActive = 0;
    qint64 alertsActioned = 0;
    qint64 storageSnapshots = 0;
    qint64 appsUninstalled = 0;
    quint64 memoryFreed = 0;
    quint64 bestMemoryFreed = 0;
    QSet<QString> scanTypesCompleted;   // "cache", "storage", "optimize", "apps"
    QMap<QString, QDateTime> scansPaidOn; // scan kind → the day it last paid
    qint64 slowerRunsSinceBest = 0;
    qint64 comebacks = 0;
    qint64 boardsCleared = 0;
    std::optional<QDateTime> lastReclaimDay;
    std::optional<QDateTime> lastBenchmarkDay;

    friend bool operator==(const RigStats&, const RigStats&) = default;
};

// Counters never wrap: a sum past the top stays at the top, and a negative addend adds nothing.
inline void addSaturating(quint64& counter, quint64 amount) {
    counter = amount > std::numeric_limits<quint64>::max() - counter ? std::numeric_limits<quint64>::max()
                                                                     : counter + amount;
}
inline void addSaturating(qint64& counter, qint64 amount) {
    if (amount <= 0) return;
    const qint64 top = std::numeric_limits<qint64>::max();
    counter = counter >= 0 && amount > top - counter ? top : counter + amount;
}

} // namespace kestrova::progression
