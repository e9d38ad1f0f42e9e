/*
 * Samples sockets on a timer and publishes traffic rates per socket, per process and in total. A
 * refresh passes through refresh, sampled and publish, with the system call and the reduction
 * running off the main thread between them; any failure leaves through fail. generation_ and
 * isLoading_ together decide whether a result that comes back may still be used, while sourceBusy_
 * keeps a second system call from starting beside a slow one. Rates need two samples, so each
 * publication stores its counters in previous_ for the next reduction.
 */
#include "network/NetworkMonitor.h"

#include "core/LifecycleLog.h"
#include "core/RunOffMain.h"
#include "platform/Clock.h"
#include "platform/Port.h"
#include "platform/SocketSampleSource.h"

#include <QTimer>
#include <QThreadPool>
#include <algorithm>
#include <limits>

namespace kestrova::network {
using core::lifecycle;

namespace {

// The room left above a is compared with b, because a + b itself would wrap round. With a at 5
// below the maximum and b = 10, 10 > 5 holds and the result is the maximum.
quint64 saturatingAdd(quint64 a, quint64 b) {
    return b > std::numeric_limits<quint64>::max() - a ? std::numeric_limits<quint64>::max() : a + b;
}

// What the sockets of one process line add up to. bestRoundTrip stays empty until a socket reports
// a round trip, so that "not measured" is not mistaken for 0 ms.
struct Accumulator {
    qint64 count = 0;
    quint64 retransmitted = 0;
    quint64 duplicate = 0;
    quint64 outOfOrder = 0;
    std::optional<double> bestRoundTrip;
    QStringList interfaceNames; // each once
};

// Rates of one row against its entry in `previous`: 0 without one, without elapsed time, or for a
// direction whose counter fell.
std::pair<double, double> rates(const NetworkMonitor::Previous& previous, const QString& key, quint64 in,
                                quint64 out, NetworkMonitor::Clock::time_point now) {
    const auto it = previous.constFind(key);
    if (it == previous.constEnd()) return {0, 0};
    const double elapsed = std::chrono::duration<double>(now - it->date).count();
    // Written as a negation so that zero and negative spans both end here, before the divisions
    // below.
    if (!(elapsed > 0)) return {0, 0};
    // The counters are unsigned, so a fallen one must be caught before the subtraction, which
    // would otherwise wrap to a huge rate. 1000 bytes growing to 5000 in 2 s gives 2000 per
    // second; 5000 falling to 100 gives 0, and the other direction is still computed.
    const double rateIn = in >= it->input ? static_cast<double>(in - it->input) / elapsed : 0;
    const double rateOut = out >= it->output ? static_cast<double>(out - it->output) / elapsed : 0;
    return {rateIn, rateOut};
}

// The key as it stands when this sample has not used it yet, else with the first free "#n", n from 2.
QString uniqueKey(const NetworkMonitor::Previous& taken, const QString& key) {
    // Three rows with key "a" become "a", "a#2" and "a#3". A repeated key meets its own earlier
    // counters again only if the repeats come in the same order in the next sample.
    if (!taken.contains(key)) return key;
    for (qint64 n = 2;; ++n) {
        QString candidate = key + QLatin1Char('#') + QString::number(n);
        if (!taken.contains(candidate)) return candidate;
    }
}

// The sort is stable, so rows with equal rates, such as idle ones at 0, keep the order of the
// sample instead of changing places at random between refreshes.
template <class T> void busiestFirst(QList<T>& list) {
    std::stable_sort(list.begin(), list.end(),
                     [](const T& a, const T& b) { return a.rateIn + a.rateOut > b.rateIn + b.rateOut; });
}

ConnectionProtocol protocolOf(platform::SocketSample::Protocol p) {
    using P = platform::SocketSample::Protocol;
    // There is no default label, so a compiler that checks switches over enums can point out a
    // newly added protocol; until it is mapped here it counts as other.
    switch (p) {
    case P::tcp: return ConnectionProtocol::tcp;
    case P::udp: return ConnectionProtocol::udp;
    case P::quic: return ConnectionProtocol::quic;
    case P::icmp: return ConnectionProtocol::icmp;
    case P::other: break;
    }
    return ConnectionProtocol::other;
}

// Sampling may block in the kernel past a refresh's deadline; a pool of its own keeps such a call from
// holding a thread that other work, or the application's exit, waits for.
QThreadPool& samplingPool() {
    // Created on first use and never deleted, because the destructor of QThreadPool waits for its
    // running work.
    static QThreadPool* pool = new QThreadPool;
    return *pool;
}

} // namespace

NetworkMonitor::NetworkMonitor(QObject* parent) : QObject(parent) {
    // A coarse timer may fire somewhat early or late. That does not distort the rates, which
    // divide by the measured time between samples and not by the nominal interval.
    timer_.setTimerType(Qt::CoarseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { refresh(); });
    deadlineTimer_.setSingleShot(true);
    connect(&deadlineTimer_, &QTimer::timeout, this, [this] {
        // A timeout counts only against a refresh that is still open.
        if (!isLoading_) return;
        // The conversion to duration<double> turns milliseconds into seconds, so a deadline of
        // 30000 ms reads as 30 in the message.
        fail(QStringLiteral("Socket sampling timed out after %1 s.")
                 .arg(std::chrono::duration<double>(deadline_).count()));
    });
    qCDebug(lifecycle).noquote() << "NetworkMonitor constructed";
}

NetworkMonitor::~NetworkMonitor() = default;

void NetworkMonitor::start(double seconds) {
    // A start is a stop first: every start begins without counters, so its first sample has rates 0.
    timer_.stop();
    previous_.clear();
    // The first sample is requested at once; the timer alone would leave the lists waiting for a
    // whole interval.
    refresh();
    // QTimer takes whole milliseconds and the cast drops the rest: 2.5 s becomes 2500 ms.
    timer_.start(static_cast<int>(seconds * 1000.0));
    qCDebug(lifecycle).noquote() << "NetworkMonitor start" << seconds;
}

void NetworkMonitor::stop() {
    // The published lists, totals and histories are left in place, so views keep the last values
    // after a stop.
    timer_.stop();
    previous_.clear();
    qCDebug(lifecycle).noquote() << "NetworkMonitor stop";
}

void NetworkMonitor::refresh() {
    if (isLoading_) return;
    setLoading(true);
    // Each refresh carries its own number through the callbacks. If this one is 5 and fail raises
    // generation_ to 6, a late result marked 5 no longer matches and is dropped.
    const quint64 generation = ++generation_;
    if (sourceBusy_) {
        // One sample call at a time: an earlier one that outlived its deadline still holds the source.
        fail(QStringLiteral("Socket sampling is still waiting for the system to answer an earlier sample."));
        return;
    }
    // One deadline covers both stages, the sample call and the reduction after it; publish or fail
    // stops it.
    deadlineTimer_.start(deadline_);
    sourceBusy_ = true;
    // The port is taken here, on the main thread, so a test's stand-in is the one read.
    auto source = platform::portShared<platform::SocketSampleSource>();
    core::runOffMain(&samplingPool(), this, [source] { return source->sample(); },
                     [this, generation](platform::SocketSampleResult result) {
                         // Cleared before sampled looks at the generation: even an answer that
                         // comes too late to be used shows that the source is free again, and
                         // without this every later refresh would fail as busy.
                         sourceBusy_ = false;
                         sampled(generation, std::move(result));
                     });
}

void NetworkMonitor::sampled(quint64 generation, platform::SocketSampleResult result) {
    if (generation != generation_ || !isLoading_) return; // past its deadline
    // A missing sample is the failure signal; the source's own message is preferred, and the
    // general text fills in when it is empty.
    if (!result.sample) {
        fail(result.error.isEmpty() ? QStringLiteral("Socket statistics are unavailable.") : result.error);
        return;
    }
    // The clock is fetched before the work leaves this thread, like the sample source in refresh.
    // The reduction gets its own copy of previous_, so the member is not read from the other
    // thread.
    auto clock = platform::portShared<platform::Clock>();
    // The rows are converted there too: the main thread only swaps the finished lists in.
    core::runOffMain(
        this,
        [sample = std::move(*result.sample), previous = previous_, clock] {
            const NettopParser::Rows rows = rowsFromSample(sample);
            return reduceRows(rows.processes, rows.connections, previous, clock->steady());
        },
        [this, generation](Reduction reduction) { publish(generation, std::move(reduction)); });
}

void NetworkMonitor::publish(quint64 generation, Reduction reduction) {
    if (generation != generation_ || !isLoading_) return;
    deadlineTimer_.stop();
    previous_ = std::move(reduction.previous);
    processes_ = std::move(reduction.processes);
    connections_ = std::move(reduction.connections);
    totalRateIn_ = reduction.totalIn;
    totalRateOut_ = reduction.totalOut;
    // A success clears the message of an earlier failure.
    setLastError(std::nullopt);
    // Histories grow by one point per published sample and drop the oldest beyond historyLimit. A
    // failed refresh adds none, so the points count samples, not equal spans of time.
    rateInHistory_.append(reduction.totalIn);
    rateOutHistory_.append(reduction.totalOut);
    while (rateInHistory_.size() > historyLimit) rateInHistory_.removeFirst();
    while (rateOutHistory_.size() > historyLimit) rateOutHistory_.removeFirst();
    // Emitted after all the values are in place, since one signal serves every sample property.
    // isLoading_ is still true here, so a handler that calls refresh directly is turned away.
    emit sampleChanged();
    setLoading(false);
}

void NetworkMonitor::fail(const QString& message) {
    // Later results of this refresh are dropped; the lists, totals, histories and counters stay.
    ++generation_;
    deadlineTimer_.stop();
    setLastError(message);
    setLoading(false);
}

void NetworkMonitor::setLoading(bool on) {
    if (isLoading_ == on) return;
    isLoading_ = on;
    emit isLoadingChanged();
}

void NetworkMonitor::setLastError(std::optional<QString> error) {
    if (lastError_ == error) return;
    lastError_ = std::move(error);
    emit lastErrorChanged();
}

int NetworkMonitor::establishedCount() const {
    return static_cast<int>(std::count_if(connections_.cbegin(), connections_.cend(), [](const NetworkConnection& c) {
        return c.state == TCPState::established;
    }));
}

int NetworkMonitor::listeningCount() const {
    return static_cast<int>(std::count_if(connections_.cbegin(), connections_.cend(),
                                          [](const NetworkConnection& c) { return c.state == TCPState::listen; }));
}

NetworkMonitor::Reduction NetworkMonitor::reduceRows(const QList<NettopParser::ProcessRow>& processRows,
                                                     const QList<NettopParser::ConnectionRow>& socketRows,
                                                     const Previous& previous, Clock::time_point now) {
    Reduction r;
    r.previous.reserve(processRows.size() + socketRows.size());
    r.connections.reserve(socketRows.size());
    r.processes.reserve(processRows.size());
    // Sockets roll up into the process line they belong to. A process is its pid; pid 0 is no process but
    // a line per user (the sockets of other users' processes), told apart by name.
    const auto lineOf = [](qint32 pid, const QString& name) {
        return pid > 0 ? QString::number(pid) : QStringLiteral("0:") + name;
    };
    QHash<QString, Accumulator> aggregate;

    for (const NettopParser::ConnectionRow& row : socketRows) {
        // Keys are made unique against the map being built, not against the earlier sample, where
        // the same key is expected. Sockets and processes share that map, so a process row whose
        // key equals a socket's gets a suffix too.
        const QString key = uniqueKey(r.previous, row.key);
        r.previous.insert(key, Counters{row.bytesIn, row.bytesOut, now});
        const auto [rateIn, rateOut] = rates(previous, key, row.bytesIn, row.bytesOut, now);
        // Filled by position, and the byte counters stand in another order here than in
        // ConnectionRow: retransmitted, duplicate, out of order. Exchanged counters could compile
        // unnoticed.
        r.connections.append(NetworkConnection{key, row.pid, row.processName, row.proto, row.isIPv6, row.local,
                                               row.remote, row.interfaceName, row.state, row.bytesIn, row.bytesOut,
                                               rateIn, rateOut, row.retransmittedBytes, row.duplicateBytes,
                                               row.outOfOrderBytes, row.roundTripMillis, row.congestionAlgorithm});
        Accumulator& acc = aggregate[lineOf(row.pid, row.processName)];
        ++acc.count;
        // A socket without this counter adds 0 to the sum.
        acc.retransmitted = saturatingAdd(acc.retransmitted, row.retransmittedBytes.value_or(0));
        acc.duplicate = saturatingAdd(acc.duplicate, row.duplicateBytes.value_or(0));
        acc.outOfOrder = saturatingAdd(acc.outOfOrder, row.outOfOrderBytes.value_or(0));
        if (row.roundTripMillis)
            acc.bestRoundTrip = acc.bestRoundTrip ? std::min(*acc.bestRoundTrip, *row.roundTripMillis)
                                                  : *row.roundTripMillis;
        if (row.interfaceName && !acc.interfaceNames.contains(*row.interfaceName))
            acc.interfaceNames.append(*row.interfaceName);
    }

    for (const NettopParser::ProcessRow& row : processRows) {
        const QString key = uniqueKey(r.previous, row.key);
        r.previous.insert(key, Counters{row.bytesIn, row.bytesOut, now});
        const auto [rateIn, rateOut] = rates(previous, key, row.bytesIn, row.bytesOut, now);
        core::NetworkProcess p;
        p.id = key;
        p.name = row.name;
        if (row.pid > 0) p.pid = row.pid; // a user's line has no process
        p.totalIn = row.bytesIn;
        p.totalOut = row.bytesOut;
        p.rateIn = rateIn;
        p.rateOut = rateOut;
        // Looked up by process line and not by row key, since the sockets were collected under the
        // same lineOf value.
        const auto acc = aggregate.constFind(lineOf(row.pid, row.name));
        const bool hasSockets = acc != aggregate.constEnd();
        // The process row's own counter wins; the sum over its sockets stands in only when the row
        // has none, and 0 when there are no sockets either.
        p.retransmittedBytes = row.retransmittedBytes.value_or(hasSockets ? acc->retransmitted : 0);
        p.duplicateBytes = row.duplicateBytes.value_or(hasSockets ? acc->duplicate : 0);
        p.outOfOrderBytes = row.outOfOrderBytes.value_or(hasSockets ? acc->outOfOrder : 0);
        if (hasSockets) {
            p.connectionCount = acc->count;
            p.bestRoundTripMillis = acc->bestRoundTrip;
            p.interfaceNames = acc->interfaceNames;
            p.interfaceNames.sort();
        }
        // Totals add up process rows only. Adding the socket rates as well would count the same
        // traffic twice.
        r.totalIn += rateIn;
        r.totalOut += rateOut;
        r.processes.append(std::move(p));
    }

    busiestFirst(r.processes);
    busiestFirst(r.connections);
    return r;
}

// Takes the parser's text output through the same reduction as a live sample, so both follow the
// same rules for keys, rates and sorting.
NetworkMonitor::Reduction NetworkMonitor::reduce(QStringView text, const Previous& previous, Clock::time_point now) {
    const NettopParser::Rows rows = NettopParser::parse(text);
    return reduceRows(rows.processes, rows.connections, previous, now);
}

// Both row types are filled by position, so the values must follow the order in which the row
// structs declare their members.
NettopParser::Rows NetworkMonitor::rowsFromSample(const platform::SocketSample& sample) {
    NettopParser::Rows rows;
    rows.processes.reserve(static_cast<qsizetype>(sample.processes.size()));
    for (const auto& p : sample.processes)
        rows.processes.append(NettopParser::ProcessRow{p.key, p.name, p.pid, p.bytesIn, p.bytesOut, p.duplicateBytes,
                                                       p.outOfOrderBytes, p.retransmittedBytes});
    rows.connections.reserve(static_cast<qsizetype>(sample.sockets.size()));
    for (const auto& s : sample.sockets)
        rows.connections.append(NettopParser::ConnectionRow{
            s.key, s.pid, s.processName, protocolOf(s.proto), s.isIPv6, Endpoint{s.local.host, s.local.port},
            Endpoint{s.remote.host, s.remote.port}, s.interfaceName, s.state, s.bytesIn, s.bytesOut,
            s.duplicateBytes, s.outOfOrderBytes, s.retransmittedBytes, s.roundTripMillis, s.congestionAlgorithm});
    return rows;
}

QList<NetworkConnection> NetworkMonitor::troubled(const QList<NetworkConnection>& connections) {
    QList<NetworkConnection> out;
    // Both limits are exclusive: a socket with exactly 65,536 bytes out, or a share of exactly
    // 0.02, is left out. So is one that reports no retransmission counter.
    for (const NetworkConnection& c : connections)
        if (c.retransmittedBytes && c.bytesOut > 65'536 && c.retransmitShare() > 0.02) out.append(c);
    std::stable_sort(out.begin(), out.end(), [](const NetworkConnection& a, const NetworkConnection& b) {
        return a.retransmitShare() > b.retransmitShare();
    });
    return out;
}

} // namespace kestrova::network
