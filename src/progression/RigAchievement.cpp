/*
 * Defines the fixed list of achievements as data plus two functions each: progress for a bar and
 * isEarned for the decision. build() assembles the list once, on the first call of catalogue(),
 * and find() searches that same list. Both functions read only the RigStats passed to them, so
 * nothing here records what has been unlocked. The order of the add() calls is the order of the
 * catalogue.
 */
#include "progression/RigAchievement.h"

#include <algorithm>

namespace kestrova::progression {
namespace {

// 2^30 bytes, held as a double for the progress ratios; the earned tests spell out the same sizes
// as integers.
constexpr double gib = 1073741824.0;

// Keeps progress within 0 to 1 for any input. The negated comparisons also catch NaN, which fails
// every comparison and so returns 0. For example, 3 of 14 gives about 0.21, 20 of 14 gives 1, and
// a goal of zero gives 0 instead of a division by zero.
double fraction(double a, double b) {
    if (!(b > 0)) return 0;
    const double f = a / b;
    if (!(f > 0)) return 0;
    return std::min(f, 1.0);
}

// For goals without a middle state: progress is derived from the earned test itself, so the bar is
// full exactly when the achievement is earned.
std::function<double(const RigStats&)> binary(std::function<bool(const RigStats&)> earned) {
    return [earned = std::move(earned)](const RigStats& s) { return earned(s) ? 1.0 : 0.0; };
}

// Counts from the tracked list rather than taking the size of sectionsVisited, so a visited name
// outside the list adds nothing and the count cannot exceed the list's size.
qsizetype trackedVisited(const RigStats& s) {
    const QStringList& tracked = RigAchievement::trackedSections();
    return std::count_if(tracked.cbegin(), tracked.cend(),
                         [&](const QString& name) { return s.sectionsVisited.contains(name); });
}

QList<RigAchievement> build() {
    using G = RigAchievement::Grade;
    QList<RigAchievement> out;
    // Text passes through fromUtf8 because some details contain non-ASCII characters such as the
    // dash. Ids must stay stable, as they are the keys of the unlocked entries in a profile.
    auto add = [&out](const char* id, const char* title, const char* detail, const char* symbol, G grade, qint64 xp,
                      std::function<double(const RigStats&)> progress, std::function<bool(const RigStats&)> earned) {
        out.append({QString::fromUtf8(id), QString::fromUtf8(title), QString::fromUtf8(detail),
                    QString::fromUtf8(symbol), grade, xp, std::move(progress), std::move(earned)});
    };
    // A missing score counts as 0 for progress, while hasBestAtLeast demands that a score exists.
    auto best = [](const RigStats& s) { return s.bestComposite.value_or(0); };
    auto hasBestAtLeast = [](double bound) {
        // The bound is captured by value because the returned function outlives this call.
        return [bound](const RigStats& s) { return s.bestComposite && *s.bestComposite >= bound; };
    };

    auto firstReclaim = [](const RigStats& s) { return s.itemsReclaimed > 0; };
    add("first-reclaim", "First Blood", "Reclaimed space for the first time — reviewed, and to the Trash.", "sparkles",
        G::bronze, 25, binary(firstReclaim), firstReclaim);
    add("reclaim-1gb", "Spring Clean", "Reclaimed a gigabyte in total.", "wind", G::bronze, 50,
        [](const RigStats& s) { return fraction(static_cast<double>(s.bytesReclaimed), gib); },
        [](const RigStats& s) { return s.bytesReclaimed >= 1073741824ULL; });
    add("reclaim-25gb", "Excavator", "Reclaimed 25 GB in total.", "shovel.fill", G::silver, 120,
        [](const RigStats& s) { return fraction(static_cast<double>(s.bytesReclaimed), 25 * gib); },
        [](const RigStats& s) { return s.bytesReclaimed >= 26843545600ULL; });
    add("reclaim-100gb", "Landfill Hero", "Reclaimed 100 GB in total.", "mountain.2.fill", G::gold, 300,
        [](const RigStats& s) { return fraction(static_cast<double>(s.bytesReclaimed), 100 * gib); },
        [](const RigStats& s) { return s.bytesReclaimed >= 107374182400ULL; });
    // Both conditions are needed: a counted run without a composite score does not earn this.
    auto firstBenchmark = [](const RigStats& s) { return s.benchmarkRuns >= 1 && s.bestComposite.has_value(); };
    add("first-benchmark", "On the Board", "Ran the full benchmark suite and got a score.", "flag.checkered",
        G::bronze, 50, binary(firstBenchmark), firstBenchmark);
    add("benchmark-5", "Tuner", "Ran the suite five times, so a slowdown has something to show against.",
        "gauge.with.dots.needle.67percent", G::silver, 90,
        [](const RigStats& s) { return fraction(static_cast<double>(s.benchmarkRuns), 5); },
        [](const RigStats& s) { return s.benchmarkRuns >= 5; });
    // The bound appears twice and must match, or the bar would fill at a different score than the
    // one that earns it. A best of 550 shows 0.5, and 1,100 shows 1 and is earned.
    add("ranked", "Ranked", "Scored high enough to place at Platinum or above.", "trophy.fill", G::gold, 200,
        [best](const RigStats& s) { return fraction(best(s), 1100); }, hasBestAtLeast(1100));
    add("cartographer", "Cartographer", "Opened every section of the app at least once.", "map.fill", G::silver,
        100,
        [](const RigStats& s) {
            return fraction(static_cast<double>(trackedVisited(s)),
                            static_cast<double>(RigAchievement::trackedSections().size()));
        },
        [](const RigStats& s) {
            // Without the emptiness check, an empty list would make 0 >= 0 true and grant this to
            // everyone.
            return !RigAchievement::trackedSections().isEmpty() &&
                   trackedVisited(s) >= RigAchievement::trackedSections().size();
        });
    add("streak-3", "Habit Forming", "Opened Kestrova three days running.", "flame", G::bronze, 40,
        [](const RigStats& s) { return fraction(static_cast<double>(s.bestDayStreak), 3); },
        [](const RigStats& s) { return s.bestDayStreak >= 3; });
    // Shares its counter with the three-day goal, so a best streak of 7 fills that one and shows
    // 0.5 here.
    add("streak-14", "Two Week Streak", "Opened Kestrova fourteen days running.", "flame.fill", G::gold, 250,
        [](const RigStats& s) { return fraction(static_cast<double>(s.bestDayStreak), 14); },
        [](const RigStats& s) { return s.bestDayStreak >= 14; });
    auto responder = [](const RigStats& s) { return s.alertsActioned > 0; };
    add("first-responder", "First Responder", "Acted on a capacity alert instead of dismissing it.",
        "bell.badge.fill", G::silver, 80, binary(responder), responder);
    add("archivist", "Archivist", "Built 30 storage snapshots — history nothing can reconstruct after the fact.",
        "clock.arrow.circlepath", G::gold, 220,
        [](const RigStats& s) { return fraction(static_cast<double>(s.storageSnapshots), 30); },
        [](const RigStats& s) { return s.storageSnapshots >= 30; });
    auto decluttered = [](const RigStats& s) { return s.appsUninstalled > 0; };
    add("decluttered", "Decluttered", "Uninstalled an app — bundle and leftovers, to the Trash.", "trash.slash.fill",
        G::bronze, 60, binary(decluttered), decluttered);
    add("breathing-room", "Breathing Room", "Freed 4 GB of memory in a single press.", "lungs.fill", G::silver, 90,
        [](const RigStats& s) { return fraction(static_cast<double>(s.bestMemoryFreed), 4 * gib); },
        [](const RigStats& s) { return s.bestMemoryFreed >= 4294967296ULL; });
    add("speed-demon", "Speed Demon", "Scored high enough to place at Diamond or above.", "bolt.fill", G::gold, 260,
        [best](const RigStats& s) { return fraction(best(s), 1500); }, hasBestAtLeast(1500));
    add("deep-clean", "Deep Clean", "Ran every kind of scan: caches, storage, optimize and applications.",
        "sparkles.rectangle.stack.fill", G::silver, 110,
        [](const RigStats& s) { return fraction(static_cast<double>(s.scanTypesCompleted.size()) * 0.25, 1); },
        [](const RigStats& s) { return s.scanTypesCompleted.size() >= 4; });
    auto comeback = [](const RigStats& s) { return s.comebacks > 0; };
    add("comeback", "Comeback", "Beat your best score after a run that fell short of it.", "arrow.uturn.up",
        G::silver, 130, binary(comeback), comeback);
    auto sweep = [](const RigStats& s) { return s.boardsCleared > 0; };
    add("full-sweep", "Full Sweep", "Acted on every suggestion the Optimize scan raised.", "checklist.checked",
        G::gold, 150, binary(sweep), sweep);
    return out;
}

} // namespace

const QList<RigAchievement>& RigAchievement::catalogue() {
    // A function-local static is built on first use, once even with concurrent callers, and avoids
    // depending on the initialisation order of other globals.
    static const QList<RigAchievement> list = build();
    return list;
}

// The pointer goes into the shared list, which is not changed after it is built, so callers may
// keep it but must not delete it. An unknown id gives null.
const RigAchievement* RigAchievement::find(const QString& id) {
    for (const RigAchievement& a : catalogue())
        if (a.id == id) return &a;
    return nullptr;
}

const QStringList& RigAchievement::trackedSections() {
    // The sidebar's sections by raw name, the guide left out; the app's tests hold this to its list.
    static const QStringList names{"rig",     "overview", "advisor", "tracer",  "benchmark", "cpu",       "cores",
                                   "memory",  "network",  "aiusage", "streams", "fleet",     "drives",    "diskio",
                                   "storage", "cache",    "uninstall", "startup", "sensors", "settings"};
    return names;
}

std::optional<RigAchievement::Grade> rigGradeFromRaw(qint64 raw) {
    // The range check must precede the cast, because a stored number may match no grade. Raw 2
    // gives gold; 3 and -1 give none. A new grade needs the upper bound raised.
    if (raw < 0 || raw > 2) return std::nullopt;
    return static_cast<RigAchievement::Grade>(raw);
}

} // namespace kestrova::progression
