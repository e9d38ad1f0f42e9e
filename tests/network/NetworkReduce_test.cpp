/*
 * Checks the arithmetic that turns raw counter rows into rates, per-process sums, ids and order,
 * with no source, event loop or running monitor. The reduction is a static function of the rows,
 * the previous counters and a time, so each test passes in literal rows and an instant. Its result
 * carries the counters for the next call: tests that need a rate reduce twice and hand the first
 * result's previous map to the second. The last test covers the filter that picks out connections
 * with heavy retransmission.
 */
#include "network/NetworkMonitor.h"

#include <gtest/gtest.h>
#include <limits>

using namespace kestrova::network;
using P = NettopParser::ProcessRow;
using C = NettopParser::ConnectionRow;
using Clock = NetworkMonitor::Clock;
namespace core = kestrova::core;

namespace {

// The clock's epoch. Just the differences between instants count, so any fixed start would do.
const Clock::time_point t0{};
// Takes fractions of a second too; the cast is needed because a duration in double does not
// convert to the clock's own by itself.
Clock::time_point at(double seconds) {
    return t0 + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

P process(QString name, qint32 pid, quint64 in, quint64 out) {
    P p;
    // Name, dot, pid: process("a", 1) has the key "a.1", which comes back as the id in the
    // reduction.
    p.key = name + QLatin1Char('.') + QString::number(pid);
    p.name = std::move(name);
    p.pid = pid;
    p.bytesIn = in;
    p.bytesOut = out;
    return p;
}

C socket(qint32 pid, QString token, quint64 in, quint64 out) {
    C c;
    // Pid, bar, token, as in "1|tcp4 x". Two calls with the same pid and token give the same key
    // on purpose in the repeated-keys test.
    c.key = QString::number(pid) + QLatin1Char('|') + token;
    c.pid = pid;
    // Matches none of the process names used here: a socket with a real pid finds its process by
    // pid. Tests with pid 0 must set the name themselves.
    c.processName = QStringLiteral("p");
    c.proto = ConnectionProtocol::tcp;
    c.bytesIn = in;
    c.bytesOut = out;
    return c;
}

// The pointer leads into r and is good only while r lives; null when no process has the id.
const core::NetworkProcess* find(const NetworkMonitor::Reduction& r, const QString& id) {
    for (const auto& p : r.processes)
        if (p.id == id) return &p;
    return nullptr;
}

} // namespace

TEST(NetworkReduce, RatesAgainstThePreviousSample) {
    const QList<P> first{process("a", 1, 1000, 500)};
    const QList<C> firstSockets{socket(1, "tcp4 x", 800, 400)};
    const auto r1 = NetworkMonitor::reduceRows(first, firstSockets, {}, at(0));
    // No earlier sample: everything is 0, whatever the counters.
    EXPECT_EQ(r1.processes[0].rateIn, 0);
    EXPECT_EQ(r1.connections[0].rateOut, 0);
    EXPECT_EQ(r1.totalIn, 0);
    // Processes and sockets share one map, so one of each makes two entries.
    ASSERT_EQ(r1.previous.size(), 2);

    // Two seconds later: the process's inbound counter grew by 2,000, its outbound one fell.
    const auto r2 = NetworkMonitor::reduceRows({process("a", 1, 3000, 100)}, {socket(1, "tcp4 x", 1800, 600)},
                                               r1.previous, at(2));
    // (3,000 - 1,000) / 2 s. The socket below has its own pair: (1,800 - 800) / 2 and (600 - 400)
    // / 2.
    EXPECT_EQ(r2.processes[0].rateIn, 1000);
    EXPECT_EQ(r2.processes[0].rateOut, 0); // fell: this direction only
    EXPECT_EQ(r2.connections[0].rateIn, 500);
    EXPECT_EQ(r2.connections[0].rateOut, 100);
    // The totals count the process line only; sockets do not add to them.
    EXPECT_EQ(r2.totalIn, 1000);
    // Stays 0 although the socket's own outbound rate is 100.
    EXPECT_EQ(r2.totalOut, 0);

    // The same instant again: no elapsed time, no rate.
    const auto r3 = NetworkMonitor::reduceRows({process("a", 1, 9000, 9000)}, {}, r2.previous, at(2));
    // The counters did grow, by 6,000 inbound, but dividing by zero seconds must not give an
    // infinite rate.
    EXPECT_EQ(r3.processes[0].rateIn, 0);
    EXPECT_EQ(r3.processes[0].rateOut, 0);
    // The new map holds only this sample's keys.
    EXPECT_EQ(r3.previous.keys(), QStringList{"a.1"});
}

TEST(NetworkReduce, RollsSocketsUpPerProcess) {
    // Three cases: sums taken from sockets, a process with a figure of its own, and one without
    // sockets.
    P own = process("own", 2, 0, 0);
    own.retransmittedBytes = 7; // its own value wins over its sockets'
    const QList<P> processes{process("summed", 1, 0, 0), own, process("idle", 3, 0, 0)};
    C a = socket(1, "tcp4 a", 0, 0);
    a.interfaceName = "utun2";
    a.retransmittedBytes = 100;
    a.roundTripMillis = 30;
    a.duplicateBytes = 4;
    C b = socket(1, "tcp4 b", 0, 0);
    b.interfaceName = "en0";
    b.roundTripMillis = 12.5; // no retransmit field: counts as 0
    C c = socket(1, "tcp4 c", 0, 0);
    c.interfaceName = "en0";
    c.retransmittedBytes = 50;
    C d = socket(2, "tcp4 d", 0, 0);
    // Would replace the 7 or add up to 907 if the process's own value did not win.
    d.retransmittedBytes = 900;
    const auto r = NetworkMonitor::reduceRows(processes, {a, b, c, d}, {}, at(0));

    const auto* summed = find(r, "summed.1");
    ASSERT_TRUE(summed);
    EXPECT_EQ(summed->pid, 1);
    EXPECT_EQ(summed->connectionCount, 3);
    // 100 + 0 + 50, with the missing field of the second socket as 0.
    EXPECT_EQ(summed->retransmittedBytes, 150u);
    EXPECT_EQ(summed->duplicateBytes, 4u);
    // The lowest of 30 and 12.5; the third socket has no round trip and is passed over, not taken
    // as 0.
    EXPECT_EQ(summed->bestRoundTripMillis, 12.5);
    // Sorted and without repeats, though the sockets came as utun2, en0, en0.
    EXPECT_EQ(summed->interfaceNames, (QStringList{"en0", "utun2"}));

    EXPECT_EQ(find(r, "own.2")->retransmittedBytes, 7u);

    const auto* idle = find(r, "idle.3");
    ASSERT_TRUE(idle);
    EXPECT_EQ(idle->connectionCount, 0);
    // Without sockets the round trip is absent, while the byte sum below is a plain 0.
    EXPECT_FALSE(idle->bestRoundTripMillis);
    EXPECT_TRUE(idle->interfaceNames.isEmpty());
    EXPECT_EQ(idle->retransmittedBytes, 0u);
}

TEST(NetworkReduce, EachUsersLineRollsUpOnlyItsOwnSockets) {
    // Other users' sockets come as one line per user, each with pid 0.
    const QList<P> processes{process("alice", 0, 0, 0), process("bob", 0, 0, 0), process("curl", 9, 0, 0)};
    // Matched by pid alone, alice and bob would each get all four pid 0 sockets: a count of 4, a
    // best round trip of 0.02 and both interfaces. The name has to tell them apart.
    QList<C> sockets;
    for (const char* token : {"tcp4 a1", "tcp4 a2", "tcp4 a3"}) {
        C s = socket(0, QString::fromLatin1(token), 0, 0);
        s.processName = "alice";
        s.interfaceName = "eth0";
        s.roundTripMillis = 30;
        sockets.append(s);
    }
    C b = socket(0, "tcp4 b1", 0, 0);
    b.processName = "bob";
    b.interfaceName = "lo";
    b.roundTripMillis = 0.02;
    sockets.append(b);
    C own = socket(9, "tcp4 c1", 0, 0);
    own.processName = "curl";
    sockets.append(own);
    const auto r = NetworkMonitor::reduceRows(processes, sockets, {}, at(0));

    // What each line should show. An empty best or pid means the value must be absent, not 0.
    struct Row { const char* id; qint64 count; std::optional<double> best; QStringList interfaces; std::optional<qint64> pid; };
    for (const Row& want : {Row{"alice.0", 3, 30.0, {"eth0"}, std::nullopt}, Row{"bob.0", 1, 0.02, {"lo"}, std::nullopt},
                            Row{"curl.9", 1, std::nullopt, {}, 9}}) {
        SCOPED_TRACE(want.id);
        const auto* p = find(r, QString::fromLatin1(want.id));
        ASSERT_TRUE(p);
        EXPECT_EQ(p->connectionCount, want.count);
        EXPECT_EQ(p->bestRoundTripMillis, want.best);
        EXPECT_EQ(p->interfaceNames, want.interfaces);
        EXPECT_EQ(p->pid, want.pid); // a user's line is no process
    }
}

TEST(NetworkReduce, ByteSumsSaturate) {
    const quint64 max = std::numeric_limits<quint64>::max();
    C a = socket(1, "tcp4 a", 0, 0);
    // Plain unsigned addition would wrap: (max - 1) + 5 comes out as 3, so a huge sum would look
    // tiny.
    a.retransmittedBytes = max - 1;
    C b = socket(1, "tcp4 b", 0, 0);
    b.retransmittedBytes = 5;
    const auto r = NetworkMonitor::reduceRows({process("a", 1, 0, 0)}, {a, b}, {}, at(0));
    EXPECT_EQ(r.processes[0].retransmittedBytes, max);
}

TEST(NetworkReduce, BusiestFirstAndStable) {
    // All counters start at 0, so one second later each rate equals the new counter.
    const QList<P> first{process("a", 1, 0, 0), process("b", 2, 0, 0), process("c", 3, 0, 0), process("d", 4, 0, 0)};
    const auto r1 = NetworkMonitor::reduceRows(first, {}, {}, at(0));
    // All equal at 0: the output order stands.
    QStringList order;
    for (const auto& p : r1.processes) order << p.id;
    EXPECT_EQ(order, (QStringList{"a.1", "b.2", "c.3", "d.4"}));

    const QList<P> second{process("a", 1, 10, 0), process("b", 2, 0, 50), process("c", 3, 0, 10),
                          process("d", 4, 25, 25)};
    const auto r2 = NetworkMonitor::reduceRows(second, {}, r1.previous, at(1));
    order.clear();
    for (const auto& p : r2.processes) order << p.id;
    // In and out are added: b and d have 50 each, a and c 10 each. Ties keep the order of the
    // rows, so the sort has to be stable or lines would swap places between samples.
    EXPECT_EQ(order, (QStringList{"b.2", "d.4", "a.1", "c.3"}));
}

TEST(NetworkReduce, RepeatedKeysGetNumberedIds) {
    // Two unconnected sockets print the same token under one pid.
    const QList<C> first{socket(1, "udp4 *:53<->*:*", 100, 0), socket(1, "udp4 *:53<->*:*", 5000, 0),
                         socket(1, "udp4 *:53<->*:*", 7, 0)};
    const auto r1 = NetworkMonitor::reduceRows({process("a", 1, 0, 0)}, first, {}, at(0));
    ASSERT_EQ(r1.connections.size(), 3);
    EXPECT_EQ(r1.connections[0].id, "1|udp4 *:53<->*:*");
    EXPECT_EQ(r1.connections[1].id, "1|udp4 *:53<->*:*#2");
    EXPECT_EQ(r1.connections[2].id, "1|udp4 *:53<->*:*#3");
    // Three sockets and one process; without the numbers the three would fall into a single entry.
    EXPECT_EQ(r1.previous.size(), 4);

    // Each socket's rate comes from its own counters, not from its namesake's.
    const QList<C> second{socket(1, "udp4 *:53<->*:*", 200, 0), socket(1, "udp4 *:53<->*:*", 5500, 0),
                          socket(1, "udp4 *:53<->*:*", 7, 0)};
    const auto r2 = NetworkMonitor::reduceRows({process("a", 1, 0, 0)}, second, r1.previous, at(1));
    // Numbers are given in row order, before sorting by rate. The second row keeps #2 and so finds
    // its old 5,000, then moves to the front with 5,500 - 5,000 = 500.
    EXPECT_EQ(r2.connections[0].id, "1|udp4 *:53<->*:*#2");
    EXPECT_EQ(r2.connections[0].rateIn, 500);
    EXPECT_EQ(r2.connections[1].rateIn, 100);
    EXPECT_EQ(r2.connections[2].rateIn, 0);

    // The same through the tool's text.
    const auto viaText = NetworkMonitor::reduce(
        u"a.1,,,0,0\nudp4 *:53<->*:*,,,1,0\nudp4 *:53<->*:*,,,2,0\n", {}, at(0));
    // In the text, socket lines follow their process line and take its pid, here 1 from "a.1".
    ASSERT_EQ(viaText.connections.size(), 2);
    EXPECT_EQ(viaText.connections[1].id, "1|udp4 *:53<->*:*#2");
}

TEST(NetworkReduce, TroubledConnectionsThresholds) {
    // An empty retx stands for a socket that reports no retransmission figure, which is not the
    // same as 0.
    auto conn = [](QString id, quint64 out, std::optional<quint64> retx) {
        NetworkConnection c;
        c.id = std::move(id);
        c.bytesOut = out;
        c.retransmittedBytes = retx;
        return c;
    };
    // Pairs on either side of each limit: 2,000 of 100,000 is exactly 2% and stays out, 2,001 gets
    // in; 65,536 bytes sent stays out even with over 90% sent again, 70,000 gets in.
    const QList<NetworkConnection> all{
        conn("share exactly 2%", 100'000, 2'000),
        conn("just above", 100'000, 2'001),
        conn("exactly 64 KiB", 65'536, 60'000),
        conn("no field", 10'000'000, std::nullopt),
        conn("worst", 70'000, 70'000),
        conn("also just above", 100'000, 2'001),
    };
    QStringList ids;
    for (const auto& c : NetworkMonitor::troubled(all)) ids << c.id;
    // Worst first; the two with equal figures keep their order in the list.
    EXPECT_EQ(ids, (QStringList{"worst", "just above", "also just above"}));
}
