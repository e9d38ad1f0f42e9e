// Cost of one reduction of a busy machine's socket sample. The last line printed, "ratio <reduce/copy>",
// compares `reduceRows` with a loop that only copies the same rows, so it shows what rates, the
// per-process roll-up and the two sorts add on top of touching every row once.
#include "network/NetworkMonitor.h"

#include "../support/PairedMedians.h"

#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace kestrova::network;
using Clock = NetworkMonitor::Clock;

namespace {

// With the next constant this gives 500 process rows and 5,000 connection rows a sample.
constexpr int processCount = 500;
constexpr int socketsPerProcess = 10;

// The rows of one sample; `step` moves every counter on, as time does.
NettopParser::Rows makeRows(quint64 step) {
    // Only the byte counters depend on `step`; keys, names and addresses are the same in every
    // sample, so rows of two samples can be matched by key.
    NettopParser::Rows rows;
    rows.processes.reserve(processCount);
    rows.connections.reserve(processCount * socketsPerProcess);
    const QStringList interfaces{"eth0", "wlan0", "lo", "tun0"};
    for (int p = 0; p < processCount; ++p) {
        const qint32 pid = 1000 + p;
        // 500 processes share 80 names: worker-0 to worker-19 occur seven times and the others
        // six. The pid in the key keeps the processes apart.
        const QString name = QStringLiteral("worker-%1").arg(p % 80);
        NettopParser::ProcessRow pr;
        pr.key = name + QLatin1Char('.') + QString::number(pid);
        pr.name = name;
        pr.pid = pid;
        for (int s = 0; s < socketsPerProcess; ++s) {
            NettopParser::ConnectionRow c;
            // The number after # makes the key unique: pid 1000 with socket 3 gives 100003. This
            // holds as long as a process has no more than 100 sockets.
            c.key = QStringLiteral("%1|tcp4 10.0.%2.%3:%4<->93.184.216.%5:443#%6")
                        .arg(pid)
                        .arg(p % 250)
                        .arg(s)
                        .arg(40000 + s)
                        .arg(s)
                        .arg(pid * 100 + s);
            c.pid = pid;
            c.processName = name;
            c.proto = ConnectionProtocol::tcp;
            c.local = Endpoint{QStringLiteral("10.0.0.%1").arg(s), 40000 + s};
            c.remote = Endpoint{QStringLiteral("93.184.216.%1").arg(s), 443};
            c.interfaceName = interfaces[(p + s) % interfaces.size()];
            c.state = TCPState::established;
            // Multiplying by `step` means no counter falls between samples. For p = 1 and s = 2
            // the factor is 7 + 26 = 33, so the counter reads 33 in the first sample and 66 in the
            // second; for p = 0 and s = 0 it stays 0.
            c.bytesIn = step * static_cast<quint64>((p * 7 + s * 13) % 5000);
            c.bytesOut = step * static_cast<quint64>((p * 3 + s * 11) % 3000);
            // Two percent of the bytes sent, in whole numbers: anything under 50 bytes gives 0.
            c.retransmittedBytes = c.bytesOut / 50;
            c.roundTripMillis = 0.5 + (s % 7);
            c.congestionAlgorithm = QStringLiteral("cubic");
            // Summed before the row is moved into the list, so a process's totals equal the sum of
            // its sockets.
            pr.bytesIn += c.bytesIn;
            pr.bytesOut += c.bytesOut;
            rows.connections.append(std::move(c));
        }
        rows.processes.append(std::move(pr));
    }
    return rows;
}

// The same rows as the tool's text, for the parse-and-reduce path.
QString makeText(const NettopParser::Rows& rows) {
    QString text = QStringLiteral(",interface,state,bytes_in,bytes_out,rx_dupe,rx_ooo,re-tx,rtt_avg,cc_algo,\n");
    // Runs on across processes instead of restarting for each. It relies on makeRows appending
    // connections in process order, exactly socketsPerProcess for each process.
    qsizetype next = 0;
    for (const auto& p : rows.processes) {
        text += QStringLiteral("%1,,,%2,%3,,,,,,\n").arg(p.key).arg(p.bytesIn).arg(p.bytesOut);
        for (int s = 0; s < socketsPerProcess; ++s, ++next) {
            const auto& c = rows.connections[next];
            // The interface, retransmitted bytes and round trip are dereferenced without a check,
            // which holds because makeRows fills them in every row.
            text += QStringLiteral("tcp4 %1<->%2,%3,Established,%4,%5,0,0,%6,%7 ms,cubic,\n")
                        .arg(c.local.display(), c.remote.display(), *c.interfaceName)
                        .arg(c.bytesIn)
                        .arg(c.bytesOut)
                        .arg(*c.retransmittedBytes)
                        .arg(*c.roundTripMillis);
        }
    }
    return text;
}

// The order of the members matters, as they are initialised from top to bottom: `previous` is
// reduced from `first`, which must exist by then. That reduction gets an empty earlier state;
// `now` lies 5 s after its time, so the measured reduction has an interval to work with.
struct Setup {
    NettopParser::Rows first = makeRows(1);
    NettopParser::Rows second = makeRows(2);
    NetworkMonitor::Previous previous =
        NetworkMonitor::reduceRows(first.processes, first.connections, {}, Clock::time_point{}).previous;
    Clock::time_point now = Clock::time_point{} + std::chrono::seconds(5);
};

// Built once, on the first call; later calls only return the reference, so both sides of the
// comparison read the same rows.
const Setup& setup() {
    static const Setup s;
    return s;
}

// Always starts from the same stored state and drops the new one, so each repetition does the same
// work and none builds on the last.
NetworkMonitor::Reduction reduceOnce() {
    const Setup& s = setup();
    return NetworkMonitor::reduceRows(s.second.processes, s.second.connections, s.previous, s.now);
}

// Every row copied once, field by field, into fresh lists: the least any pass over the sample costs.
size_t bareCopy() {
    // QString is implicitly shared, so copying a row shares its text instead of duplicating it.
    // The lists are reserved first, which keeps regrowth out of the figure.
    const Setup& s = setup();
    QList<NettopParser::ProcessRow> processes;
    QList<NettopParser::ConnectionRow> connections;
    processes.reserve(s.second.processes.size());
    connections.reserve(s.second.connections.size());
    for (const auto& p : s.second.processes) processes.append(p);
    for (const auto& c : s.second.connections) connections.append(c);
    return static_cast<size_t>(processes.size() + connections.size());
}

void BM_ReduceRows(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(reduceOnce());
    // Counts rows of both kinds: 500 x (10 + 1) = 5,500 per iteration, the same as in BM_BareCopy,
    // so the two rates compare directly.
    state.SetItemsProcessed(state.iterations() * processCount * (socketsPerProcess + 1));
}

void BM_BareCopy(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(bareCopy());
    state.SetItemsProcessed(state.iterations() * processCount * (socketsPerProcess + 1));
}

void BM_ParseAndReduce(benchmark::State& state) {
    // The text is made before the loop, so only parsing and reducing are timed.
    const QString text = makeText(setup().second);
    for (auto _ : state) benchmark::DoNotOptimize(NetworkMonitor::reduce(text, setup().previous, setup().now));
}

BENCHMARK(BM_ReduceRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseAndReduce)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // 41 pairs of runs, with the reduction as the measured side and the copy as the reference. The
    // medians are in microseconds, hence the division by 1000 for the printed milliseconds.
    const auto m = kestrova::bench::pairedMedians(
        41, [] { benchmark::DoNotOptimize(reduceOnce()); }, [] { benchmark::DoNotOptimize(bareCopy()); });
    std::printf("reduceRows %.2f ms, copy %.2f ms (medians of 41, %d processes x %d sockets)\n",
                m.measured / 1000.0, m.reference / 1000.0, processCount, socketsPerProcess);
    kestrova::bench::printRatio(m);
    return 0;
}
