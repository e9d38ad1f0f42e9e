#pragma once

#include "benchmark/BenchmarkModel.h"
#include "benchmark_views/BenchFuse.h"
#include "benchmark_views/BenchmarkComponents.h"
#include "benchmark_views/JobFlow.h"

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace kestrova::benchmark_views {

using benchmark::BenchmarkScope;

// A stored scope name that names no scope is the whole suite, everywhere.
BenchmarkScope storedScope(const QString& raw);
QString scopeShortName(BenchmarkScope scope); // "All", "CPU", "RAM", "SSD", "GPU"
QString scopeTooltip(BenchmarkScope scope);   // "Processor — 6 tests"
QSet<BenchmarkCategory> scopeCategories(BenchmarkScope scope);
QList<BenchmarkKind> scopeKinds(BenchmarkScope scope);
// 3 and 10 are their own lengths; any other stored value is five seconds.
BenchFuseLength fuseLengthFor(qint64 seconds);
QString fuseTooltip(bool on);
QString fuseLengthTooltip(BenchFuseLength length);
// The transport's main button while idle: "Arm 5s" with the fuse on, "Run GPU" without.
QString armTitle(bool fuseEnabled, BenchFuseLength length, const QString& scopeTitle);
// Whole seconds from `start` to `now` as "m:ss"; minutes are not carried into hours, earlier counts 0.
QString elapsedText(const QDateTime& start, const QDateTime& now);

// The geometric mean of one category's scores among `results`; absent while none has a score.
std::optional<double> categoryScore(const QList<BenchmarkResult>& results, BenchmarkCategory category);

// What the floating benchmark page reads (the engine's published state, the stored scope and the fuse's
// phase), and every value it derives from that. Pure: tests fill it by hand.
struct FloatingBenchmarkState {
    BenchmarkScope scope = BenchmarkScope::everything;
    bool running = false;
    QList<BenchmarkResult> stageResults;
    qint64 stageTotal = 0;
    std::optional<QString> currentStage;
    std::optional<BenchmarkRun> latest;
    QList<BenchmarkRun> history; // newest first
    BenchFusePhase fusePhase;

    bool fusing() const { return fusePhase.kind != BenchFusePhase::Kind::idle; }
    bool atRest() const { return !running && !fusing(); }
    // The latest run when it has results: what "at rest with results" shows.
    const BenchmarkRun* shownRun() const;

    QSet<BenchmarkCategory> categories() const { return scopeCategories(scope); }
    QList<BenchmarkKind> kinds() const { return scopeKinds(scope); }
    QList<BenchmarkResult> displayedResults() const;
    QSet<BenchmarkKind> finishedKinds() const;
    QList<BenchmarkKind> flowKinds() const;
    QHash<BenchmarkCategory, double> categoryScores() const;
    std::optional<double> latestComposite() const;
    std::optional<double> peakComposite() const;
    // The tier's colour of a whole-suite latest run with a composite; absent means the system cyan.
    std::optional<QColor> tierAccent() const;
    std::optional<QString> stageLabel() const;
    QString stageLine() const;
    QString costLabel() const;
    // The phase's share of the fuse: (total − left) / total as a real number, 1 for igniting.
    double phaseProgress() const;
    CategoryFlow flow() const;
    // The chain during the fuse at an exact share of it (the smooth chain between whole seconds).
    CategoryFlow routingFlow(double progress) const;
};

} // namespace kestrova::benchmark_views
