/*
 * Builds benchmark results and whole runs with scores known in advance, so tests can check exact
 * figures without measuring anything. A full run expands its categories into kinds, gets a value
 * for each kind by working back from the wanted score, and wraps the results in fixed machine
 * conditions. Apart from the random id, the output depends only on the arguments.
 */
#pragma once

#include "benchmark/BenchmarkModel.h"

#include <QDateTime>
#include <QUuid>
#include <initializer_list>
#include <utility>

namespace benchfix {

using namespace kestrova::benchmark;

// A result that scores `score` exactly, timed well above the 2 ms floor.
inline BenchmarkResult scored(BenchmarkKind kind, double score, double spread = 0.01) {
    BenchmarkResult r;
    r.kind = kind;
    // Latency is better when smaller, so its value is divided by the score. A score of 2000 gives
    // half the reference for latency and twice the reference for other kinds; latency needs a
    // non-zero score.
    r.value = kind == BenchmarkKind::memoryLatency ? reference(kind) * 1000 / score : reference(kind) * score / 1000;
    r.repetitions = 3;
    r.spread = spread;
    r.seconds = 1.25;
    return r;
}

// Every kind of the categories, each scoring `score`, so the composite is `score` too.
inline QList<BenchmarkResult> allScoring(double score, std::initializer_list<BenchmarkCategory> categories) {
    QList<BenchmarkResult> out;
    for (const auto c : categories)
        for (const auto k : kinds(c)) out.append(scored(k, score));
    return out;
}

inline BenchmarkRun run(int day, QList<BenchmarkResult> results, bool clean = true) {
    BenchmarkRun r;
    r.id = QUuid::createUuid();
    r.date = QDateTime(QDate(2026, 3, 1).addDays(day), QTime(9, 0), Qt::UTC);
    r.conditions.chip = QStringLiteral("Test CPU");
    r.conditions.coreLayout = QStringLiteral("8 cores");
    // The ull suffix matters: shifting a plain int this far would overflow.
    r.conditions.physicalMemoryBytes = 16ull << 30;
    r.conditions.optimisedBuild = true;
    r.conditions.onBattery = !clean;
    r.conditions.gpuName = QStringLiteral("Test GPU");
    r.results = std::move(results);
    return r;
}

inline BenchmarkRun fullRun(int day, double score, bool clean = true) {
    return run(day, allScoring(score, {BenchmarkCategory::cpu, BenchmarkCategory::memory, BenchmarkCategory::disk,
                                       BenchmarkCategory::gpu}),
               clean);
}

} // namespace benchfix
