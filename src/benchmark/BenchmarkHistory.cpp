/*
 * Keeps the benchmark runs in a state file, encoding and decoding them through the model's
 * functions and leaving the disk work to the state-file helpers. Saving cuts the list to the
 * limit, while loading sorts it but does not cut it. An empty path saves nothing and loads no
 * runs.
 */
#include "benchmark/BenchmarkHistory.h"

#include "core/StateFileRead.h"
#include "core/StateFileWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace kestrova::benchmark {

QString benchmarkHistoryURL() {
    return core::stateFilePath(core::StateFile::benchmarkHistory);
}

void sortRunsNewestFirst(QList<BenchmarkRun>& runs) {
    std::stable_sort(runs.begin(), runs.end(), [](const BenchmarkRun& a, const BenchmarkRun& b) { return a.date > b.date; });
}

QList<BenchmarkRun> trimmedBenchmarkHistory(QList<BenchmarkRun> runs) {
    sortRunsNewestFirst(runs);
    if (runs.size() > benchmarkHistoryLimit) runs.resize(benchmarkHistoryLimit);
    return runs;
}

bool saveBenchmarkHistory(const QList<BenchmarkRun>& runs, const QString& url) {
    if (url.isEmpty()) return false;
    const std::string text = encodeBenchmarkRuns(trimmedBenchmarkHistory(runs));
    // A set result from writeStateFile means failure, so it is negated into this function's
    // success.
    return !core::writeStateFile(url, QByteArray(text.data(), static_cast<qsizetype>(text.size())));
}

LoadedBenchmarkHistory loadBenchmarkHistory(const QString& url) {
    LoadedBenchmarkHistory out;
    if (url.isEmpty()) return out;
    const core::StateLoad loaded =
        core::loadStateFile(url, core::stateFileEntry(core::StateFile::benchmarkHistory).maxBytes,
                            QStringLiteral("benchmark"), [&out](const QByteArray& bytes, QString& reason) {
                                // Three outcomes reach the loader: unreadable leaves out.runs
                                // empty, partly hands over runs in which some values were replaced
                                // or dropped, and whole hands over the runs with no such change.
                                bool bounded = false;
                                auto runs = decodeBenchmarkRuns(bytes.toStdString(), &bounded);
                                if (!runs) return core::Decoded::unreadable;
                                if (bounded) reason = QStringLiteral("it held values no run can have");
                                sortRunsNewestFirst(*runs);
                                out.runs = std::move(*runs);
                                return bounded ? core::Decoded::partly : core::Decoded::whole;
                            });
    out.stuck = loaded.stuck();
    return out;
}

} // namespace kestrova::benchmark
