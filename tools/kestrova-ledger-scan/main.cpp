// kestrova-ledger-scan ROOT: reads every transcript under ROOT once, as the ledger does (Claude Code
// format, no checkpoint file), files the records and prints the tallies' totals and the unreadable-line
// count as one JSON object. With --idle-rescan it then scans again (nothing new) and adds that scan's
// milliseconds as "idleRescanMs".
#include "aiusage/TokenLedger.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <string_view>

using namespace kestrova::aiusage;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bool idleRescan = argc == 3 && std::string_view(argv[2]) == "--idle-rescan";
    if (argc != 2 && !idleRescan) {
        std::fprintf(stderr, "usage: kestrova-ledger-scan ROOT [--idle-rescan]\n");
        return 2;
    }
    const QString root = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    TokenLedger ledger(QString{});
    ledger.roots = {TranscriptRoot{QUuid::createUuid(), QUrl::fromLocalFile(root), TranscriptFormat::claudeCode,
                                   QStringLiteral("Claude Code")}};
    int status = 0;
    qint64 idleMs = -1;
    std::function<void()> report;
    QTimer::singleShot(0, &app, [&] {
        ledger.scan([&] {
            if (!idleRescan) return report();
            QElapsedTimer clock;
            clock.start();
            ledger.scan([&, clock] {
                idleMs = clock.elapsed();
                report();
            });
        });
    });
    report = [&] {
        {
            std::int64_t in = 0, out = 0, read = 0, write = 0, turns = 0;
            for (const TokenCounts& c : ledger.checkpoint().byModel) {
                in += c.input;
                out += c.output;
                read += c.cacheRead;
                write += c.cacheWrite5m + c.cacheWrite1h;
                turns += c.turns;
            }
            if (ledger.lastError()) status = 1;
            std::printf("{\"inputTokens\":%lld,\"outputTokens\":%lld,\"cacheReadTokens\":%lld,"
                        "\"cacheCreationTokens\":%lld,\"turns\":%lld,\"files\":%lld,\"unreadableLines\":%lld,"
                        "\"idleRescanMs\":%lld}\n",
                        static_cast<long long>(in), static_cast<long long>(out), static_cast<long long>(read),
                        static_cast<long long>(write), static_cast<long long>(turns),
                        static_cast<long long>(ledger.sourceStats().first().filesScanned),
                        static_cast<long long>(ledger.unreadableLines()), static_cast<long long>(idleMs));
            app.exit(status);
        }
    };
    return app.exec();
}
