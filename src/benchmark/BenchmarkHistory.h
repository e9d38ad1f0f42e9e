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
    // A file is there but could not be read or decoded: it must be set aside before anything is
    // written in its place.
    bool unreadable = false;
    // Read, but with values no run can have left out (see decodeBenchmarkRuns): the file as it was is
    // set aside, like an unreadable one, before the next save.
    bool partlyRead = false;
};
LoadedBenchmarkHistory loadBenchmarkHistory(const QString& url);

// Renames an unreadable history to "<url>.unreadable-<date>" (a free name: ".1", ".2", … after it when
// taken) and journals it. Returns the new path, or absent when the file could not be moved.
std::optional<QString> setUnreadableHistoryAside(const QString& url, const QDateTime& now, bool partlyRead = false);

} // namespace kestrova::benchmark
