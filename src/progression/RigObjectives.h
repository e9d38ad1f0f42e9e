#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace kestrova::progression {

// The facts the day's objectives are drawn from, gathered by the board's view.
struct ObjectiveInputs {
    struct Growth {
        QString label;
        qint64 bytes = 0;
        qint64 sinceDays = 1;
        friend bool operator==(const Growth&, const Growth&) = default;
    };

    QDateTime today;
    quint64 reclaimableCacheBytes = 0;
    bool hasScannedCaches = false;
    std::optional<Growth> biggestGrowth;
    std::optional<qint64> daysSinceStorageSnapshot;
    bool hasBenchmarked = false;
    std::optional<qint64> daysSinceBenchmark;
    std::optional<QString> systemVersionAtLastBenchmark;
    QString systemVersion;
    qint64 adviceCount = 0;
    quint64 adviceReclaimableBytes = 0;
    bool reclaimedToday = false;
    bool benchmarkedToday = false;
    bool storageScannedToday = false;
    bool optimizeScannedToday = false;

    friend bool operator==(const ObjectiveInputs&, const ObjectiveInputs&) = default;
};

// One suggested action of the day. Pure: recomputed from the inputs every time the board is shown.
struct DailyObjective {
    // Declaration order is the tie-break order of the board.
    enum class Kind { growth, caches, storageScan, benchmark, optimize };

    Kind kind = Kind::growth;
    QString title;
    QString detail;
    QString section; // the raw name of the dashboard section that acting on it opens
    QString symbol;
    bool isDone = false;
    double weight = 0;

    QString id() const { return rawValue(kind); }

    // At most three, most urgent first.
    static QList<DailyObjective> board(const ObjectiveInputs& inputs);
    // Every objective whose condition holds, in kind order.
    static QList<DailyObjective> candidates(const ObjectiveInputs& inputs);
    static std::optional<DailyObjective> benchmarkObjective(const ObjectiveInputs& inputs);
    static bool ranksBefore(const DailyObjective& a, const DailyObjective& b);
    // Decimal units with "." whatever the locale: "999999 bytes", "1 MB", "1.00 GB".
    static QString formatBytes(quint64 bytes);

    static QString rawValue(Kind kind);
    static std::optional<Kind> kindFromRaw(QStringView raw);

    friend bool operator==(const DailyObjective&, const DailyObjective&) = default;
};

} // namespace kestrova::progression
