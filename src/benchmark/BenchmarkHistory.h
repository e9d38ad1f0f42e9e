#pragma once

#include "benchmark/BenchmarkModel.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace kestrova::benchmark {

inline constexpr qsizetype benchmarkHistoryLimit = 50;

// $XDG_DATA_HOME/Kestrova/benchmark-history.json; empty when there is no data folder. Creates nothing.
QString benchmarkHistoryURL();
// Later dates first; runs with equal dates keep their order.
void sortRunsNewestFirst(QList<BenchmarkRun>& runs);
// Sorted newest first and cut to the newest 50.
QList<BenchmarkRun> trimmedBenchmarkHistory(QList<BenchmarkRun> runs);
// Writes the trimmed runs whole and atomically (pretty-printed JSON), making the folder; false on any
// failure.
bool saveBenchmarkHistory(const QList<BenchmarkRun>& runs, const QString& url);

struct LoadedBenchmarkHistory {
    QList<BenchmarkRun> runs; // newest first, not cut
    // A file is there that could not be read, nor moved aside: saving would write over it. (A damaged
    // file is moved aside, or copied aside when some runs were read, as it loads.)
    bool stuck = false;
};
LoadedBenchmarkHistory loadBenchmarkHistory(const QString& url);

} // namespace kestrova::benchmark
