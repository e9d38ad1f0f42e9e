#include "benchmark/BenchmarkHistory.h"

#include "core/DiagnosticsJournal.h"
#include "core/Iso8601.h"
#include "core/JournalFormat.h"
#include "core/StateFileWrite.h"
#include "platform/AppPaths.h"
#include "platform/Port.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace kestrova::benchmark {

QString benchmarkHistoryURL() {
    const auto folder = platform::port<platform::AppPaths>().applicationSupportDir();
    return folder ? *folder + QStringLiteral("/benchmark-history.json") : QString();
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
    return !core::writeStateFile(url, QByteArray(text.data(), static_cast<qsizetype>(text.size())));
}

LoadedBenchmarkHistory loadBenchmarkHistory(const QString& url) {
    LoadedBenchmarkHistory out;
    if (url.isEmpty() || !QFileInfo::exists(url)) return out;
    QFile file(url);
    if (!file.open(QIODevice::ReadOnly)) {
        out.unreadable = true;
        return out;
    }
    const QByteArray bytes = file.readAll();
    bool bounded = false;
    auto runs = decodeBenchmarkRuns(bytes.toStdString(), &bounded);
    if (!runs) {
        out.unreadable = true;
        return out;
    }
    out.partlyRead = bounded;
    sortRunsNewestFirst(*runs);
    out.runs = std::move(*runs);
    return out;
}

std::optional<QString> setUnreadableHistoryAside(const QString& url, const QDateTime& now, bool partlyRead) {
    // The date with its colons replaced, so the name is valid on every filesystem a home may sit on.
    const QString base = url + QStringLiteral(".unreadable-") + core::formatIso8601(now).replace(u':', u'-');
    QFile file(url);
    for (int i = 0; i < 1000; ++i) {
        const QString aside = i == 0 ? base : base + u'.' + QString::number(i);
        if (QFileInfo::exists(aside)) continue;
        if (file.rename(aside)) {
            core::writeJournal(
                static_cast<int>(core::JournalLevel::warning), QStringLiteral("benchmark"),
                partlyRead ? QStringLiteral("benchmark-history.json held values no run can have; it was kept as ") +
                                 QFileInfo(aside).fileName() + QStringLiteral(" and the history goes on without them.")
                           : QStringLiteral("benchmark-history.json could not be read; it was kept as ") +
                                 QFileInfo(aside).fileName() + QStringLiteral(" and a new history starts."));
            return aside;
        }
        break;
    }
    core::writeJournal(static_cast<int>(core::JournalLevel::error), QStringLiteral("benchmark"),
                       QStringLiteral("benchmark-history.json could not be read, nor set aside: ") + file.errorString());
    return std::nullopt;
}

} // namespace kestrova::benchmark
