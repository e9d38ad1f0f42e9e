/*
 * Works out which few actions to suggest today from a set of measured facts. The board collects
 * every objective whose condition holds, gives each a weight for its urgency, sorts by that weight
 * and keeps the top three. Nothing is stored between calls: whether an objective is done comes
 * straight from the day flags in the inputs, and the same inputs give the same board. The weights
 * share one scale, so changing one formula shifts how that kind competes with all the others.
 */
#include "progression/RigObjectives.h"

#include <algorithm>

namespace kestrova::progression {
namespace {

// The thresholds and weights count in binary GiB while formatBytes shows decimal units, so growth
// of exactly 1 GiB passes the gate and reads "1.07 GB".
constexpr quint64 gibBytes = 1073741824ULL;
double gib(double bytes) { return bytes / 1073741824.0; }

QString days(qint64 n) { return QString::number(n) + QStringLiteral(" days"); }

} // namespace

QString DailyObjective::rawValue(Kind kind) {
    switch (kind) {
    case Kind::growth: return QStringLiteral("growth");
    case Kind::caches: return QStringLiteral("caches");
    case Kind::storageScan: return QStringLiteral("storageScan");
    case Kind::benchmark: return QStringLiteral("benchmark");
    case Kind::optimize: return QStringLiteral("optimize");
    }
    return {};
}

// Compares against rawValue instead of holding a second table of names; a new kind must also be
// added to this list to be found.
std::optional<DailyObjective::Kind> DailyObjective::kindFromRaw(QStringView raw) {
    for (Kind k : {Kind::growth, Kind::caches, Kind::storageScan, Kind::benchmark, Kind::optimize})
        if (raw == rawValue(k)) return k;
    return std::nullopt;
}

QString DailyObjective::formatBytes(quint64 bytes) {
    if (bytes < 1000000ULL) return QString::number(bytes) + QStringLiteral(" bytes");
    if (bytes < 1000000000ULL) return QString::asprintf("%.0f MB", static_cast<double>(bytes) / 1e6);
    return QString::asprintf("%.2f GB", static_cast<double>(bytes) / 1e9);
}

std::optional<DailyObjective> DailyObjective::benchmarkObjective(const ObjectiveInputs& in) {
    // The fields common to all three cases are set here; each case below fills in title, detail
    // and weight. The first case that holds wins, so the order of the checks decides which reason
    // is shown.
    DailyObjective o{Kind::benchmark, {}, {}, QStringLiteral("benchmark"), QStringLiteral("flag.checkered"),
                     in.benchmarkedToday, 0};
    if (!in.hasBenchmarked) {
        o.title = QStringLiteral("This computer has never been measured");
        o.detail = QStringLiteral("A first run is the baseline every later one is compared against.");
        o.weight = 2.2;
        return o;
    }
    // Both versions must be known: an unrecorded or empty one is no evidence of a change and falls
    // through to the age check.
    if (in.systemVersionAtLastBenchmark && !in.systemVersion.isEmpty() &&
        *in.systemVersionAtLastBenchmark != in.systemVersion) {
        o.title = QStringLiteral("Linux changed since the last run");
        o.detail = QStringLiteral("Last measured on ") + *in.systemVersionAtLastBenchmark + QStringLiteral("; now on ") +
                   in.systemVersion + QStringLiteral(".");
        o.weight = 3.5;
        return o;
    }
    if (in.daysSinceBenchmark && *in.daysSinceBenchmark >= 30) {
        const qint64 n = *in.daysSinceBenchmark;
        o.title = QStringLiteral("Last measured ") + days(n) + QStringLiteral(" ago");
        o.detail = QStringLiteral("Comparable runs are what turn \"it feels slower\" into a number.");
        // Urgency grows with age: 30 days weigh 1.5 and 150 days weigh 3.5, level with a changed
        // system.
        o.weight = static_cast<double>(n) / 60.0 + 1;
        return o;
    }
    return std::nullopt;
}

QList<DailyObjective> DailyObjective::candidates(const ObjectiveInputs& in) {
    QList<DailyObjective> out;
    // The comparison is signed, so a folder that shrank cannot pass, and the later cast to
    // unsigned only sees positive values.
    if (in.biggestGrowth && in.biggestGrowth->bytes >= static_cast<qint64>(gibBytes)) {
        const auto& g = *in.biggestGrowth;
        out.append({Kind::growth, g.label + QStringLiteral(" grew by ") + formatBytes(static_cast<quint64>(g.bytes)),
                    QStringLiteral("Measured against a snapshot from ") +
                        (g.sinceDays == 1 ? QStringLiteral("1 day") : days(g.sinceDays)) + QStringLiteral(" ago."),
                    QStringLiteral("storage"), QStringLiteral("arrow.up.right"), in.reclaimedToday,
                    gib(static_cast<double>(g.bytes)) + 3});
    }
    // A scan must have happened, or the byte count says nothing. The weight is GiB + 2 against GiB
    // + 3 for growth, so at equal size growth ranks first.
    if (in.hasScannedCaches && in.reclaimableCacheBytes >= gibBytes) {
        out.append({Kind::caches, formatBytes(in.reclaimableCacheBytes) + QStringLiteral(" of caches rebuild themselves"),
                    QStringLiteral("Graded rebuildable by the last scan. Everything goes to the Trash."),
                    QStringLiteral("cache"), QStringLiteral("trash"), in.reclaimedToday,
                    gib(static_cast<double>(in.reclaimableCacheBytes)) + 2});
    }
    // No snapshot at all weighs a fixed 2.5. With one, the weight is n / 7 + 1: 7 days give 2 and
    // 14 days give 3, so a long neglected snapshot outranks a missing one.
    if (!in.daysSinceStorageSnapshot) {
        out.append({Kind::storageScan, QStringLiteral("Storage has never been measured"),
                    QStringLiteral("The first snapshot is the one everything later compares against."),
                    QStringLiteral("storage"), QStringLiteral("ruler"), in.storageScannedToday, 2.5});
    } else if (*in.daysSinceStorageSnapshot >= 7) {
        const qint64 n = *in.daysSinceStorageSnapshot;
        out.append({Kind::storageScan, QStringLiteral("Storage last measured ") + days(n) + QStringLiteral(" ago"),
                    QStringLiteral("Snapshots are what make \"which folder grew\" answerable later."),
                    QStringLiteral("storage"), QStringLiteral("ruler"), in.storageScannedToday,
                    static_cast<double>(n) / 7.0 + 1});
    }
    if (auto b = benchmarkObjective(in)) out.append(*b);
    // Suggestions weigh least per byte: 4 GiB adds only 1 to the base of 1, and findings with
    // nothing to reclaim stay at 1.
    if (in.adviceCount > 0) {
        const qint64 n = in.adviceCount;
        out.append({Kind::optimize,
                    QString::number(n) + QStringLiteral(" suggestion") + (n == 1 ? QString() : QStringLiteral("s")) +
                        QStringLiteral(" from the last scan"),
                    in.adviceReclaimableBytes > 0
                        ? formatBytes(in.adviceReclaimableBytes) +
                              QStringLiteral(" between them, all reviewed before anything moves.")
                        : QStringLiteral("Longevity and memory findings — nothing to delete."),
                    QStringLiteral("advisor"), QStringLiteral("checklist"), in.optimizeScannedToday,
                    gib(static_cast<double>(in.adviceReclaimableBytes)) * 0.25 + 1});
    }
    return out;
}

bool DailyObjective::ranksBefore(const DailyObjective& a, const DailyObjective& b) {
    // Only weight and then kind count. A finished objective is not moved down, so ticking it off
    // does not reorder the board by itself.
    if (a.weight != b.weight) return a.weight > b.weight;
    return static_cast<int>(a.kind) < static_cast<int>(b.kind);
}

QList<DailyObjective> DailyObjective::board(const ObjectiveInputs& in) {
    QList<DailyObjective> out = candidates(in);
    // The sort has to come before the cut, since candidates arrive in kind order and the heaviest
    // may be last.
    std::stable_sort(out.begin(), out.end(), ranksBefore);
    if (out.size() > 3) out.resize(3);
    return out;
}

} // namespace kestrova::progression
