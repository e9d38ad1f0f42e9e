// kestrova-benchmark-run [--kinds name,name,...]
// Runs the benchmark suite (all twelve kinds by default) through the engine, as the program does, prints
// every stage and result, then checks what a real run must leave behind: every kind valued, no scratch
// file, the history file read back equal to the history in memory, and the program's thread count (less
// the benchmark's live threads, as the health probe sees it) back where it started. Exit status 0 when
// all checks hold. Run it with throw-away XDG_DATA_HOME and XDG_CACHE_HOME; the release build gives the
// figures that mean something (a debug build warns that it is not optimised).
#include "benchmark/BenchmarkDisk.h"
#include "benchmark/BenchmarkEngine.h"
#include "benchmark/BenchmarkHistory.h"
#include "core/BenchmarkThreads.h"
#include "core/SystemMonitor.h"

#include <algorithm>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

using namespace kestrova::benchmark;

namespace {

std::int64_t threadsSeenByHealth() {
    QFile status(QStringLiteral("/proc/self/status"));
    std::int64_t threads = -1;
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("Threads:")) threads = line.mid(8).trimmed().toLongLong();
    return threads - kestrova::core::benchmarkThreadsAlive().load();
}

bool check(bool ok, const QString& what) {
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", qPrintable(what));
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser cli;
    cli.addHelpOption();
    cli.addOption({"kinds", "Kinds to run by their stored names, comma-separated (default: all).", "names"});
    cli.process(app);

    QSet<BenchmarkKind> kinds;
    for (const QString& name : cli.value("kinds").split(u',', Qt::SkipEmptyParts)) {
        const auto kind = benchmarkKindFromRaw(name.trimmed());
        if (!kind) {
            std::fprintf(stderr, "no such kind: %s\n", qPrintable(name));
            return 2;
        }
        kinds.insert(*kind);
    }

    // The conditions' first reading connects to the system bus, whose thread then stays: it is the
    // program's, not the benchmark's, so the baseline is taken after it.
    RunConditions::capture(0);
    const std::int64_t baseline = threadsSeenByHealth();
    kestrova::core::SystemMonitor monitor;
    BenchmarkEngine engine(monitor);
    engine.loadHistory();
    const qsizetype storedBefore = engine.history().size();
    QObject::connect(&engine, &BenchmarkEngine::currentStageChanged, [&] {
        if (engine.currentStage())
            std::printf("stage %3.0f%%  %s\n", engine.progress() * 100, qPrintable(*engine.currentStage()));
        std::fflush(stdout);
    });
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&engine, &BenchmarkEngine::isRunningChanged, &app, [&] {
        if (!engine.isRunning()) app.quit();
    });
    engine.run(kinds);
    if (!engine.isRunning()) return check(false, QStringLiteral("the run started")) ? 0 : 1;
    app.exec();
    const double seconds = clock.elapsed() / 1000.0;

    bool ok = true;
    ok &= check(engine.latest().has_value(), QStringLiteral("a run was recorded"));
    if (!engine.latest()) return 1;
    const BenchmarkRun& run = *engine.latest();
    std::printf("\n%-28s %16s %5s %7s %8s  %s\n", "kind", "value", "reps", "spread", "seconds", "score / skip reason");
    for (const BenchmarkResult& r : run.results) {
        const auto score = r.score();
        std::printf("%-28s %16s %5lld %7.3f %8.3f  %s\n", qPrintable(title(r.kind)), qPrintable(r.displayValue()),
                    static_cast<long long>(r.repetitions), r.spread, r.seconds,
                    r.skipReason ? qPrintable(*r.skipReason) : qPrintable(score ? QString::number(*score, 'f', 0) : QStringLiteral("—")));
        ok &= r.value.has_value();
    }
    std::printf("\ncomposite %s  gpu %s  warnings: %s\n",
                run.composite() ? qPrintable(QString::number(*run.composite(), 'f', 0)) : "—",
                qPrintable(run.conditions.gpuName.value_or(QStringLiteral("none"))),
                qPrintable(run.conditions.warnings().join(QStringLiteral("; "))));
    std::printf("%.1f s for %lld kinds\n\n", seconds, static_cast<long long>(run.results.size()));

    ok &= check(std::all_of(run.results.begin(), run.results.end(), [](const auto& r) { return r.value.has_value(); }),
                QStringLiteral("every kind has a value"));
    ok &= check(!engine.lastError(), QStringLiteral("no message: ") + engine.lastErrorText());
    ok &= check(!QFileInfo::exists(BenchmarkDisk::scratchPath()), QStringLiteral("no scratch file at ") + BenchmarkDisk::scratchPath());
    ok &= check(engine.history().size() == std::min<qsizetype>(storedBefore + 1, benchmarkHistoryLimit),
                QStringLiteral("the run joined the history"));
    BenchmarkEngine reloaded(monitor);
    reloaded.loadHistory();
    ok &= check(reloaded.history() == engine.history(), QStringLiteral("the history reloads equal from ") + benchmarkHistoryURL());
    const std::int64_t after = threadsSeenByHealth();
    ok &= check(after == baseline, QStringLiteral("threads back at baseline (%1 before, %2 after, %3 benchmark threads alive)")
                                       .arg(baseline)
                                       .arg(after)
                                       .arg(kestrova::core::benchmarkThreadsAlive().load()));
    return ok ? 0 : 1;
}
