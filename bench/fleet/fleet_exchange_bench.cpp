// The fleet exchange over loopback, server and peer client in one process on one event loop (as in the
// program): connect, "GET <token>", build and encode the record, reply, close, decode.
//   OneExchange        one fetch at a time; the time per iteration, with p50/p99 in microseconds
//   SixteenClients10s  16 clients fetching back to back for 10 s; exchanges per second and p50/p99.
//                      All 16 share one source address, so "failed" counts the fetches that found the
//                      per-source cap of 8 waiting connections full (a real peer holds one at a time).
#include "fleet/FleetBroadcaster.h"
#include "fleet/PeerClient.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <algorithm>
#include <functional>
#include <vector>

using kestrova::fleet::FleetBroadcaster;
using kestrova::fleet::FleetSnapshot;
using kestrova::fleet::PeerClient;

namespace {

const QString token = QStringLiteral("0123456789abcdef0123456789abcdef");

FleetSnapshot record() {
    FleetSnapshot s;
    s.machineID = "6F1E8A7C-2B0D-4C3E-9A51-0D2E7B4F8C19";
    s.name = "bench host";
    s.model = "ThinkPad X1 Carbon Gen 9";
    s.osVersion = "Debian GNU/Linux 12 (bookworm)";
    s.appVersion = "1.0.0";
    s.uptimeSeconds = 86400.5;
    s.cpuPercent = 37.5;
    s.memoryUsedBytes = 8ULL << 30;
    s.memoryTotalBytes = 16ULL << 30;
    s.diskUsedBytes = 400ULL << 30;
    s.diskTotalBytes = 1ULL << 40;
    s.networkInBytesPerSecond = 125000;
    s.cpuTemperatureCelsius = 61.5;
    s.fanRPM = 2400;
    s.batteryPercent = 80;
    s.isCharging = true;
    s.processCount = 312;
    s.capturedAt = QDateTime::currentDateTimeUtc();
    return s;
}

struct Server {
    FleetBroadcaster broadcaster;
    quint16 port = 0;
    Server() {
        broadcaster.start(0, token, record);
        port = static_cast<quint16>(broadcaster.boundPort());
    }
};

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())))];
}

void OneExchange(benchmark::State& state) {
    Server server;
    QObject context;
    std::vector<double> micros;
    int failed = 0;
    for (auto _ : state) {
        QEventLoop loop;
        QElapsedTimer clock;
        clock.start();
        PeerClient::fetch(QHostAddress::LocalHost, server.port, token, &context,
                          [&](std::optional<FleetSnapshot> s) {
                              if (!s) ++failed;
                              loop.quit();
                          });
        loop.exec();
        const double elapsed = static_cast<double>(clock.nsecsElapsed()) / 1e3;
        micros.push_back(elapsed);
        state.SetIterationTime(elapsed / 1e6);
    }
    state.counters["p50_us"] = percentile(micros, 0.50);
    state.counters["p99_us"] = percentile(micros, 0.99);
    state.counters["failed"] = failed;
}
BENCHMARK(OneExchange)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void SixteenClients10s(benchmark::State& state) {
    Server server;
    QObject context;
    for (auto _ : state) {
        std::vector<double> micros;
        int failed = 0;
        QElapsedTimer run;
        run.start();
        QEventLoop loop;
        int running = 16;
        // Each client fetches again as soon as its last fetch ended, until the 10 s are over.
        std::function<void()> next = [&] {
            if (run.elapsed() >= 10'000) {
                if (--running == 0) loop.quit();
                return;
            }
            auto clock = std::make_shared<QElapsedTimer>();
            clock->start();
            PeerClient::fetch(QHostAddress::LocalHost, server.port, token, &context,
                              [&, clock](std::optional<FleetSnapshot> s) {
                                  micros.push_back(static_cast<double>(clock->nsecsElapsed()) / 1e3);
                                  if (!s) ++failed;
                                  next();
                              });
        };
        for (int i = 0; i < 16; ++i) next();
        loop.exec();
        state.SetIterationTime(static_cast<double>(run.nsecsElapsed()) / 1e9);
        state.counters["exchanges_per_s"] = static_cast<double>(micros.size()) * 1e9 / static_cast<double>(run.nsecsElapsed());
        state.counters["p50_us"] = percentile(micros, 0.50);
        state.counters["p99_us"] = percentile(micros, 0.99);
        state.counters["failed"] = failed;
    }
}
BENCHMARK(SixteenClients10s)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
