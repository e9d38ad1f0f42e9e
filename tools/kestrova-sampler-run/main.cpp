// kestrova-sampler-run [--seconds N] [--interval S] [--totals]
// Starts the system sampler at the given cadence (default 3 s for 10 s) and prints one line per pass.
#include "core/SystemMonitor.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>
#include <cstdio>

using namespace kestrova::core;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser cli;
    cli.addHelpOption();
    cli.addOption({"seconds", "How long to run.", "N", "10"});
    cli.addOption({"interval", "Seconds between passes.", "S", "3"});
    cli.addOption({"totals", "System totals only, no process sweep."});
    cli.process(app);

    SystemMonitor monitor;
    // Chosen before start(), so it is in place for the first pass.
    if (cli.isSet("totals")) monitor.setProcessDetail(ProcessDetail::totals);
    // Counts onSample calls; every printed line shows the count so far, to hold against the number
    // of passes.
    int handedOn = 0;
    monitor.onSample = [&](double, double) { ++handedOn; };
    QObject::connect(&monitor, &SystemMonitor::passFinished, [&] {
        const ResourceSnapshot& s = monitor.snapshot();
        // A double, so the byte counts divided by it keep their fractions: 1610612736 bytes print
        // as 1.50.
        const double gib = 1024.0 * 1024 * 1024;
        // The casts match %lld whatever the width of the original types. Each qPrintable pointer
        // leads into a temporary that lives until printf returns, so none may be stored in a
        // variable first.
        std::printf("%s cpu %5.1f%% (user %5.1f sys %5.1f) cores %lld  mem %.2f/%.2f GiB (%.1f%%)  "
                    "swap %.2f/%.2f GiB out %.0f B/s  disk %.1f/%.1f GiB  pressure %lld  processes %lld  "
                    "busiest %s  handed on %d\n",
                    qPrintable(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)), s.totalCPU, s.userCPU,
                    s.sysCPU, static_cast<long long>(monitor.cores().size()), s.usedMemoryBytes / gib,
                    s.totalMemoryBytes / gib, monitor.memoryUsedPercent(), s.swapUsedBytes / gib,
                    s.swapTotalBytes / gib, monitor.swapOutRate(), s.diskUsedBytes / gib, s.diskTotalBytes / gib,
                    static_cast<long long>(s.pressureLevel), static_cast<long long>(monitor.processes().size()),
                    monitor.busiest().isEmpty() ? "-" : qPrintable(monitor.busiest().first().command), handedOn);
        std::fflush(stdout);
    });
    monitor.start(cli.value("interval").toDouble());
    // The extra 200 ms let a pass that falls due right at the end still finish and print: 10
    // seconds quits after 10200 ms.
    QTimer::singleShot(static_cast<int>(cli.value("seconds").toDouble() * 1000 + 200), &app, &QCoreApplication::quit);
    return app.exec();
}
