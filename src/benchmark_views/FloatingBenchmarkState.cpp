/*
 * Derives the values the floating benchmark page displays from one state snapshot: engine results,
 * the chosen scope and the fuse phase. Nothing is cached or modified, so each getter recomputes
 * from the fields as they stand. Results enter through displayedResults, which picks the stage
 * results of a run in progress or else the latest run, and finishedKinds and categoryScores build
 * on that choice. The flow method then hands these to categoryFlow, with a run taking precedence
 * over the fuse and the fuse over resting results.
 */
#include "benchmark_views/FloatingBenchmarkState.h"

#include "benchmark_views/BenchRunSummary.h"

#include <algorithm>
#include <cmath>

namespace kestrova::benchmark_views {

namespace {

// An empty result means the whole suite rather than a failure, so test it before dereferencing.
// The return after the switch gives the same answer for a value outside the enumerators.
std::optional<BenchmarkCategory> categoryOf(BenchmarkScope scope) {
    switch (scope) {
    case BenchmarkScope::everything: return std::nullopt;
    case BenchmarkScope::processor: return BenchmarkCategory::cpu;
    case BenchmarkScope::memory: return BenchmarkCategory::memory;
    case BenchmarkScope::storage: return BenchmarkCategory::disk;
    case BenchmarkScope::graphics: return BenchmarkCategory::gpu;
    }
    return std::nullopt;
}

// Turning coverage into a set makes comparisons ignore order and repeats.
QSet<BenchmarkCategory> setOf(const QList<BenchmarkCategory>& list) { return {list.begin(), list.end()}; }

} // namespace

// Results without a score are left out instead of counted as zero, which would pull a geometric
// mean down to zero. Scores of 400 and 900 give 600.
std::optional<double> categoryScore(const QList<BenchmarkResult>& results, BenchmarkCategory category) {
    QList<double> scores;
    for (const auto& r : results)
        if (benchmark::category(r.kind) == category)
            if (auto s = r.score()) scores.append(*s);
    return benchmark::geometricMean(scores);
}

BenchmarkScope storedScope(const QString& raw) {
    return benchmark::benchmarkScopeFromRaw(raw).value_or(BenchmarkScope::everything);
}

QString scopeShortName(BenchmarkScope scope) {
    switch (scope) {
    case BenchmarkScope::everything: return QStringLiteral("All");
    case BenchmarkScope::processor: return QStringLiteral("CPU");
    case BenchmarkScope::memory: return QStringLiteral("RAM");
    case BenchmarkScope::storage: return QStringLiteral("SSD");
    case BenchmarkScope::graphics: return QStringLiteral("GPU");
    }
    return QStringLiteral("All");
}

QString scopeTooltip(BenchmarkScope scope) {
    // The whole suite has to be handled before the dereference, because categoryOf is empty for
    // it.
    const auto title = scope == BenchmarkScope::everything ? QStringLiteral("Full suite")
                                                           : benchmark::title(*categoryOf(scope));
    const int n = benchmark::testCount(scope);
    return title + QStringLiteral(" — ") + QString::number(n) + (n == 1 ? QStringLiteral(" test") : QStringLiteral(" tests"));
}

QSet<BenchmarkCategory> scopeCategories(BenchmarkScope scope) {
    if (const auto c = categoryOf(scope)) return {*c};
    return {benchmark::allBenchmarkCategories.begin(), benchmark::allBenchmarkCategories.end()};
}

QList<BenchmarkKind> scopeKinds(BenchmarkScope scope) { return benchmark::kinds(scope); }

BenchFuseLength fuseLengthFor(qint64 seconds) {
    if (seconds == 3) return BenchFuseLength::three;
    if (seconds == 10) return BenchFuseLength::ten;
    return BenchFuseLength::five;
}

QString fuseTooltip(bool on) {
    return on ? QStringLiteral("Fuse on — Arm routes energy through the sections, then runs")
              : QStringLiteral("Fuse off — Run starts immediately, no pre-roll");
}

QString fuseLengthTooltip(BenchFuseLength length) {
    return QStringLiteral("Route the sections over ") + label(length) + QStringLiteral(" before the run starts");
}

QString armTitle(bool fuseEnabled, BenchFuseLength length, const QString& scopeTitle) {
    return fuseEnabled ? QStringLiteral("Arm ") + label(length) : QStringLiteral("Run ") + scopeTitle;
}

QString elapsedText(const QDateTime& start, const QDateTime& now) {
    // Integer division drops the part second: 125900 ms becomes 125 s and reads "2:05". The clamp
    // covers a clock that reads earlier than the start.
    const qint64 s = std::max<qint64>(0, start.msecsTo(now) / 1000);
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

const BenchmarkRun* FloatingBenchmarkState::shownRun() const {
    // The pointer refers to the run held inside this state's own optional, so it must not be kept
    // after `latest` is replaced or the state is destroyed.
    return latest && !latest->results.isEmpty() ? &*latest : nullptr;
}

QList<BenchmarkResult> FloatingBenchmarkState::displayedResults() const {
    // A run in progress shows its own results even while that list is still empty, so scores of an
    // earlier run never pass for current ones.
    if (running) return stageResults;
    return latest ? latest->results : QList<BenchmarkResult>{};
}

QSet<BenchmarkKind> FloatingBenchmarkState::finishedKinds() const {
    QSet<BenchmarkKind> out;
    for (const auto& r : displayedResults()) out.insert(r.kind);
    return out;
}

QList<BenchmarkKind> FloatingBenchmarkState::flowKinds() const {
    const auto* run = shownRun();
    // At rest the chain describes the run being shown, so choosing another scope leaves it
    // unchanged. While running or fusing it describes the scope instead, even if the latest run
    // covered other kinds.
    if (!atRest() || !run) return kinds();
    QList<BenchmarkKind> out;
    // Walking the fixed list of kinds, not the results, gives each kind once and in a stable
    // order, however the results are ordered or repeated.
    for (const auto kind : benchmark::allBenchmarkKinds)
        if (std::any_of(run->results.begin(), run->results.end(), [kind](const BenchmarkResult& r) { return r.kind == kind; }))
            out.append(kind);
    return out;
}

QHash<BenchmarkCategory, double> FloatingBenchmarkState::categoryScores() const {
    QHash<BenchmarkCategory, double> out;
    const auto results = displayedResults();
    // A category without a score gets no entry, which keeps "no score" distinct from a score of
    // zero.
    for (const auto c : benchmark::allBenchmarkCategories)
        if (const auto mean = categoryScore(results, c)) out.insert(c, *mean);
    return out;
}

std::optional<double> FloatingBenchmarkState::latestComposite() const {
    if (running || !latest) return std::nullopt;
    return latest->composite();
}

std::optional<double> FloatingBenchmarkState::peakComposite() const {
    // Composites are compared only between runs of equal coverage. The reference is the latest
    // run's coverage when that run is on show, and the chosen scope's categories while running or
    // before there is a latest run.
    const auto reference = running || !latest ? categories() : setOf(latest->coverage());
    std::optional<double> best;
    for (const auto& run : history) {
        // Runs whose conditions carry warnings cannot set the peak.
        if (!run.conditions.warnings().isEmpty() || setOf(run.coverage()) != reference) continue;
        if (const auto c = run.composite(); c && (!best || *c > *best)) best = c;
    }
    return best;
}

std::optional<QColor> FloatingBenchmarkState::tierAccent() const {
    // A partial run gets no tier colour even when it has a composite.
    if (running || !latest || !coversEverything(*latest)) return std::nullopt;
    const auto composite = latest->composite();
    if (!composite) return std::nullopt;
    return tierForComposite(*composite).color;
}

std::optional<QString> FloatingBenchmarkState::stageLabel() const {
    if (!running) return std::nullopt;
    return currentStage.value_or(QStringLiteral("Spooling…"));
}

QString FloatingBenchmarkState::stageLine() const {
    // The total is raised to at least 1, so a total of 0 reads "0 of 1 tests".
    return QString::number(stageResults.size()) + QStringLiteral(" of ") + QString::number(std::max<qint64>(stageTotal, 1)) +
           QStringLiteral(" tests");
}

QString FloatingBenchmarkState::costLabel() const {
    const int n = benchmark::testCount(scope);
    QString text = QString::number(n) + (n == 1 ? QStringLiteral(" test") : QStringLiteral(" tests"));
    const auto wanted = categories();
    // Only the newest run of the same coverage counts, even when an older one took longer.
    for (const auto& run : history) {
        if (setOf(run.coverage()) != wanted) continue;
        double seconds = 0;
        for (const auto& r : run.results) seconds += r.seconds;
        // The estimate is the summed test time of a past run: 12.4 s and 30.2 s add up to 42.6 and
        // append "~43s". Totals of half a second or less add nothing, and the loop still stops at
        // that run.
        if (seconds > 0.5) text = QString::asprintf("%s · ~%.0fs", qUtf8Printable(text), seconds);
        break;
    }
    return text;
}

double FloatingBenchmarkState::phaseProgress() const {
    if (fusePhase.kind == BenchFusePhase::Kind::igniting) return 1;
    if (fusePhase.kind != BenchFusePhase::Kind::burning) return 0;
    // Guards the division below; a fuse without length counts as complete. With a total of 5 and 2
    // left, the share is 0.6.
    if (fusePhase.total < 1) return 1;
    return double(fusePhase.total - fusePhase.left) / double(fusePhase.total);
}

CategoryFlow FloatingBenchmarkState::flow() const {
    // No scores are passed here because a measuring node fills by its share of finished tests.
    if (running) return categoryFlow(flowKinds(), CategoryFlow::Measuring{}, finishedKinds(), {});
    if (fusing()) return routingFlow(phaseProgress());
    if (!displayedResults().isEmpty())
        return categoryFlow(flowKinds(), CategoryFlow::Settled{}, finishedKinds(), categoryScores());
    return categoryFlow(flowKinds(), CategoryFlow::Idle{}, {}, {});
}

CategoryFlow FloatingBenchmarkState::routingFlow(double progress) const {
    return categoryFlow(flowKinds(), CategoryFlow::Routing{progress}, finishedKinds(), categoryScores());
}

} // namespace kestrova::benchmark_views
