/*
 * Tests the Linux socket source, first with invented records and then against sockets that really
 * exist. Two table tests check how kernel records become sample rows. The live tests open loopback
 * sockets, let the source read them, and compare the results with the known byte counts and with
 * what ss prints. The last one needs root, because it forks children that run as other users: two
 * hold sockets open, and a third reads the socket list and sends its findings back through a pipe.
 * Pipes also order the steps, so nothing is sampled before the sockets exist.
 */
#include "network/NetworkMonitor.h"
#include "platform/Port.h"
#include "platform/linux/SockDiagSocketSampleSource.h"

#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <arpa/inet.h>
#include <cerrno>
#include <gtest/gtest.h>
#include <grp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace kestrova;
using network::NetworkMonitor;
using platform::SocketSample;
using platform::linux_::SockDiagSocketSampleSource;
using platform::linux_::SocketOwner;
using platform::linux_::SocketProtocol;
using platform::linux_::SocketRecord;
using platform::linux_::SocketSnapshot;

namespace {

// Owns one descriptor and closes it at the end of its life; -1 means none is held. Don't copy one,
// since both copies would close the same number.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// The sockets are bound to port 0, so the kernel picks the number and this asks which one it
// chose. The answer is in network byte order, hence ntohs.
quint16 portOf(int fd) {
    sockaddr_in a{};
    socklen_t n = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    return ntohs(a.sin_port);
}

// Sends count bytes and reads them back at the other end in one thread. Both calls are
// non-blocking and take turns: a blocking send could wait for ever once the buffers are full, as
// the reader is this same loop. It ends when all the bytes have arrived, or with false if the
// receiving end sees a close or an error.
bool moveBytes(int from, int to, std::size_t count) {
    std::vector<char> data(count, 'k'), sink(65536);
    std::size_t sent = 0, got = 0;
    while (got < count) {
        if (sent < count) {
            // At most 16384 bytes go out per call, so 100,000 bytes take at least seven sends. A
            // partial send is fine, because sent advances by what was accepted.
            const ssize_t n = ::send(from, data.data() + sent, std::min<std::size_t>(count - sent, 16384), MSG_DONTWAIT);
            if (n > 0) sent += static_cast<std::size_t>(n);
        }
        const ssize_t r = ::recv(to, sink.data(), sink.size(), MSG_DONTWAIT);
        if (r > 0) got += static_cast<std::size_t>(r);
        else if (r == 0 || errno != EAGAIN) return false;
    }
    return true;
}

// A listener, a client and its accepted end on 127.0.0.1 (100,000 bytes out, 5,000 back) and a UDP socket.
struct LoopbackPair {
    Fd listener, client, server, udp;
    quint16 listenPort = 0, clientPort = 0, udpPort = 0;
    bool ok = false;
    // An early return leaves ok false, and the members close whatever was opened so far. Callers
    // must look at ok before they use the ports.
    LoopbackPair() {
        listener.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Zeroed, so the port is 0 and the kernel chooses a free one. Tests running side by side
        // then don't fight over a number.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(listener.fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener.fd, 8) != 0) return;
        listenPort = portOf(listener.fd);
        a.sin_port = htons(listenPort);
        client.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // A blocking connect can finish before accept is called, because the kernel completes the
        // handshake into the listener's queue. That lets one thread play both sides.
        if (::connect(client.fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return;
        server.fd = ::accept4(listener.fd, nullptr, nullptr, SOCK_CLOEXEC);
        clientPort = portOf(client.fd);
        udp.fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        // Back to 0: the address still holds the listener's port from the connect above, and the
        // UDP socket should get one of its own.
        a.sin_port = 0;
        ::bind(udp.fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        udpPort = portOf(udp.fd);
        ok = server.fd >= 0 && moveBytes(client.fd, server.fd, 100000) && moveBytes(server.fd, client.fd, 5000);
    }
};

// bytes_received and bytes_sent of the `ss -tinH` record whose local end is 127.0.0.1:PORT.
std::optional<std::pair<quint64, quint64>> ssBytes(quint16 port) {
    QProcess p;
    p.start("ss", {"-tinH"});
    if (!p.waitForFinished(10000)) return std::nullopt;
    const QString local = QStringLiteral("127.0.0.1:%1").arg(port);
    QString record, found;
    // Field 3 of a record is the local address and port, after the state and the two queue sizes.
    // A record is checked once it is complete.
    auto check = [&] {
        const QStringList f = record.split(' ', Qt::SkipEmptyParts);
        if (f.size() > 4 && f[3] == local) found = record;
    };
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n')) {
        // Details of a socket come on indented lines, so a line that starts without a blank opens
        // a new record. The finished one has to be checked before it is overwritten.
        if (!line.startsWith(' ') && !line.startsWith('\t')) {
            check();
            record = line + ' ';
        } else {
            record += line;
        }
    }
    // No new line follows the last record to trigger its check.
    check();
    if (found.isEmpty()) return std::nullopt;
    // Reads the digits right after the key: "bytes_sent:100000 " gives 100000. A key that is not
    // in the record counts as 0.
    auto field = [&](const QString& key) -> quint64 {
        const int at = found.indexOf(key);
        if (at < 0) return 0;
        int end = at + key.size();
        while (end < found.size() && found[end].isDigit()) ++end;
        return found.mid(at + key.size(), end - at - key.size()).toULongLong();
    };
    return std::pair{field("bytes_received:"), field("bytes_sent:")};
}

// Matches on the local port, since the client's port also appears as the remote port of the
// accepted end. The result points into the monitor's list, so look it up again after a refresh, as
// the loopback test does.
const network::NetworkConnection* connectionAt(const NetworkMonitor& m, network::ConnectionProtocol proto,
                                               quint16 port) {
    for (const auto& c : m.connections())
        if (c.pid == ::getpid() && c.proto == proto && c.local.port == port) return &c;
    return nullptr;
}

// Becomes `uid` (a user with no other processes); only for a forked child of a root test.
bool becomeUser(uid_t uid) {
    // The user id must go last: once root is given up, the process may no longer change its
    // groups.
    return ::setgroups(0, nullptr) == 0 && ::setgid(uid) == 0 && ::setuid(uid) == 0;
}

// A child of another user holding sockets on 127.0.0.1 until released: a connected pair with its
// listener and a UDP socket, or just a listener.
struct OtherUsersSockets {
    pid_t pid = -1;
    int release = -1;
    bool ok = false;
    // Two pipes steer the child. It sends one byte through ready when its sockets are open or have
    // failed, and then blocks reading hold until the parent closes the other end. When the
    // constructor returns with ok set, the sockets exist and stay open.
    OtherUsersSockets(uid_t uid, bool pair) {
        int ready[2], hold[2];
        if (::pipe(ready) != 0 || ::pipe(hold) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            ::close(ready[0]);
            ::close(hold[1]);
            char answer = 'n';
            if (becomeUser(uid)) {
                if (pair) {
                    // Made with new because a local object would close its sockets at the end of
                    // this block, before the child has even answered.
                    auto* sockets = new LoopbackPair; // held until the child ends
                    if (sockets->ok) answer = 'y';
                } else {
                    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
                    sockaddr_in a{};
                    a.sin_family = AF_INET;
                    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                    if (::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(listener, 1) == 0)
                        answer = 'y';
                }
            }
            (void)!::write(ready[1], &answer, 1);
            // This read returns at end of file, when the last write end is closed, and that also
            // happens if the parent dies. The child had to close its own copy above, or it would
            // wait on itself.
            char done;
            (void)!::read(hold[0], &done, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(hold[0]);
        release = hold[1];
        char answer = 'n';
        // Blocks until the child answers. If the child dies first, the read gives 0 and ok stays
        // false, because the parent has already closed its own write end.
        ok = pid > 0 && ::read(ready[0], &answer, 1) == 1 && answer == 'y';
        ::close(ready[0]);
    }
    ~OtherUsersSockets() {
        // Must come before waitpid: the child leaves its read only when this end closes, so the
        // other order would hang.
        if (release >= 0) ::close(release);
        if (pid > 0) ::waitpid(pid, nullptr, 0);
    }
};

// The sockets `ss -tuanHie` lists for a user: how many, and the best smoothed round trip among them.
std::pair<int, std::optional<double>> ssOfUser(uid_t uid) {
    QProcess p;
    p.start("ss", {"-tuanHie"});
    // A count of -1 says that ss did not finish, which cannot be confused with a user who has no
    // sockets.
    if (!p.waitForFinished(10000)) return {-1, std::nullopt};
    // The trailing blank keeps uid 5432 from matching 54321. The check adds a blank to the record
    // so that a tag at its very end still matches.
    const QString tag = QStringLiteral("uid:%1 ").arg(uid);
    int count = 0;
    std::optional<double> best;
    QString record;
    auto check = [&] {
        if (!(record + ' ').contains(tag)) return;
        ++count;
        // The leading blank stops "minrtt:" from matching. From " rtt:0.05/0.02" the text before
        // the slash is taken, 0.05, which is the smoothed value.
        const int at = record.indexOf(QStringLiteral(" rtt:"));
        if (at < 0) return;
        const double rtt = record.mid(at + 5).section('/', 0, 0).toDouble();
        best = best ? std::min(*best, rtt) : rtt;
    };
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n')) {
        if (!line.startsWith(' ') && !line.startsWith('\t')) {
            check();
            record = line;
        } else {
            record += ' ' + line.trimmed();
        }
    }
    check();
    return {count, best};
}

} // namespace

// Converts one hand-made snapshot of four sockets and two owners. Later records are copies of
// earlier ones with fields changed or cleared, so what is missing from a copy is what that case is
// about.
TEST(SockDiagSocketSampleSource, SnapshotRowsTable) {
    SocketSnapshot snap;
    snap.countersReported = true;
    SocketRecord tcp;
    tcp.cookie = 4097;
    tcp.inode = 555;
    tcp.family = AF_INET6;
    tcp.protocol = SocketProtocol::tcp;
    tcp.state = 1;
    tcp.localHost = "::1";
    tcp.localPort = 40000;
    tcp.remoteHost = "::1";
    tcp.remotePort = 443;
    tcp.interfaceName = "lo";
    tcp.bytesIn = 10;
    tcp.bytesOut = 20;
    tcp.retransmittedBytes = 3;
    tcp.rttMillis = 0.25;
    tcp.congestion = "cubic";
    tcp.ownerPid = 77;
    tcp.ownerName = "curl";
    SocketRecord udp;
    udp.inode = 556;
    udp.family = AF_INET;
    udp.protocol = SocketProtocol::udp;
    udp.localHost = "*";
    udp.localPort = 53;
    udp.remoteHost = "*";
    udp.ownerPid = 77;
    udp.ownerName = "curl";
    SocketRecord raw = udp;
    raw.protocol = SocketProtocol::raw;
    raw.inode = 557;
    // A raw socket has no port; its key shows "*" in that place.
    raw.localPort.reset();
    SocketRecord listen = tcp;
    listen.family = AF_INET;
    listen.state = 10;
    listen.localHost = "*";
    listen.remoteHost = "*";
    listen.remotePort.reset();
    listen.interfaceName.clear();
    listen.rttMillis.reset();
    listen.congestion.clear();
    listen.cookie = 4098;
    snap.sockets = {tcp, udp, raw, listen};
    // The owner with pid 0 stands for a user rather than a process, and its row is keyed
    // "alice.0".
    snap.owners = {SocketOwner{0, 0, "alice", 1000, 1, 2, std::nullopt}, SocketOwner{77, 9, "curl", 0, 30, 40, 3}};

    const SocketSample s = SockDiagSocketSampleSource::toSample(snap);
    ASSERT_EQ(s.processes.size(), 2u);
    EXPECT_EQ(s.processes[0].key, "alice.0");
    EXPECT_EQ(s.processes[1].key, "curl.77");
    EXPECT_EQ(s.processes[1].bytesIn, 30u);
    EXPECT_EQ(s.processes[1].bytesOut, 40u);
    EXPECT_EQ(s.processes[1].retransmittedBytes, 3u);
    // The records carry no duplicate count, so the field stays absent rather than claiming 0.
    EXPECT_FALSE(s.processes[1].duplicateBytes);

    ASSERT_EQ(s.sockets.size(), 4u);
    const SocketSample::Socket& t = s.sockets[0];
    // The key holds the pid, the protocol with its family, both ends and the cookie after "#".
    // IPv6 ends put a dot before the port, and the IPv4 keys below use a colon.
    EXPECT_EQ(t.key, "77|tcp6 ::1.40000<->::1.443#4097");
    EXPECT_EQ(t.proto, SocketSample::Protocol::tcp);
    EXPECT_TRUE(t.isIPv6);
    EXPECT_EQ(t.state, SocketSample::State::established);
    EXPECT_EQ(t.interfaceName, QString("lo"));
    EXPECT_EQ(t.bytesIn, 10u);
    EXPECT_EQ(t.bytesOut, 20u);
    EXPECT_EQ(t.retransmittedBytes, 3u);
    EXPECT_EQ(t.roundTripMillis, 0.25);
    EXPECT_EQ(t.congestionAlgorithm, QString("cubic"));
    EXPECT_FALSE(t.duplicateBytes);
    EXPECT_FALSE(t.outOfOrderBytes);

    const SocketSample::Socket& u = s.sockets[1];
    EXPECT_EQ(u.key, "77|udp4 *:53<->*:*#556"); // no cookie: the inode
    // The state belongs to TCP; a UDP socket reports none.
    EXPECT_EQ(u.state, SocketSample::State::none);
    EXPECT_FALSE(u.interfaceName);
    EXPECT_EQ(u.bytesIn, 0u);
    EXPECT_FALSE(u.remote.port);
    EXPECT_EQ(s.sockets[2].proto, SocketSample::Protocol::other);
    EXPECT_EQ(s.sockets[2].key, "77|raw4 *:*<->*:*#557");
    EXPECT_EQ(s.sockets[3].state, SocketSample::State::listen);
    EXPECT_EQ(s.sockets[3].remote.host, "*");
    EXPECT_FALSE(s.sockets[3].congestionAlgorithm);
    EXPECT_FALSE(s.sockets[3].interfaceName);

    // Without counters (the /proc text), no bytes are claimed.
    snap.countersReported = false;
    // Only the flag has changed, so the records still hold counts such as 20 bytes out. They must
    // be ignored, while the state is still taken from the record.
    const SocketSample bare = SockDiagSocketSampleSource::toSample(snap);
    EXPECT_EQ(bare.processes[1].bytesIn, 0u);
    EXPECT_FALSE(bare.processes[1].retransmittedBytes);
    EXPECT_EQ(bare.sockets[0].bytesOut, 0u);
    EXPECT_EQ(bare.sockets[0].state, SocketSample::State::established);
}

TEST(SockDiagSocketSampleSource, KernelStateNumbersMapOnce) {
    using State = SocketSample::State;
    // States 4 and 5 both become finWait, and 3 and 12 both synReceived. Numbers outside 1 to 12
    // give none.
    const std::pair<int, State> table[] = {
        {0, State::none},         {1, State::established}, {2, State::synSent},   {3, State::synReceived},
        {4, State::finWait},      {5, State::finWait},     {6, State::timeWait},  {7, State::closed},
        {8, State::closeWait},    {9, State::lastAck},     {10, State::listen},   {11, State::closing},
        {12, State::synReceived}, {13, State::none},       {-1, State::none},
    };
    for (const auto& [number, state] : table) EXPECT_EQ(SockDiagSocketSampleSource::tcpState(number), state) << number;
}

TEST(SockDiagSocketSampleSource, LoopbackPairThroughTheMonitor) {
    LoopbackPair pair;
    ASSERT_TRUE(pair.ok);
    // Puts the real source behind the port before the monitor is asked to refresh.
    platform::ScopedPort<platform::SocketSampleSource> source(std::make_shared<SockDiagSocketSampleSource>());
    NetworkMonitor monitor;
    monitor.refresh();
    // The refresh finishes later, so the wait runs the event loop until loading ends, for 20
    // seconds at most.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !monitor.isLoading(); }, 20000));
    ASSERT_FALSE(monitor.lastError()) << monitor.lastError()->toStdString();

    const auto* client = connectionAt(monitor, network::ConnectionProtocol::tcp, pair.clientPort);
    const auto* udp = connectionAt(monitor, network::ConnectionProtocol::udp, pair.udpPort);
    ASSERT_TRUE(client && udp);
    EXPECT_EQ(udp->state, network::TCPState::none);
    EXPECT_EQ(client->state, network::TCPState::established);
    EXPECT_EQ(client->interfaceName, QString("lo"));
    EXPECT_FALSE(client->isIPv6);

    bool sawListener = false;
    // The accepted end has the same local port as the listener, so the state is needed to tell
    // them apart.
    for (const auto& c : monitor.connections())
        if (c.pid == ::getpid() && c.local.port == pair.listenPort && c.state == network::TCPState::listen) {
            sawListener = true;
            EXPECT_EQ(c.remote.host, "*");
        }
    EXPECT_TRUE(sawListener);

    const core::NetworkProcess* ours = nullptr;
    for (const auto& p : monitor.processes())
        if (p.pid == ::getpid()) ours = &p;
    ASSERT_TRUE(ours);
    // A lower bound, because the test process may hold sockets besides the listener, the two TCP
    // ends and the UDP socket.
    EXPECT_GE(ours->connectionCount, 4);
    // A round trip is present only when the kernel interface answered, and the byte counts can be
    // checked only then.
    if (client->roundTripMillis) { // sock_diag, not the /proc text
        // Both ends belong to this process: the client sent 100,000 bytes and the server 5,000, so
        // 105,000 went out and the same number came in.
        EXPECT_GE(ours->totalOut, 105000u);
        EXPECT_GE(ours->totalIn, 105000u);
        EXPECT_EQ(client->bytesOut, 100000u);
        const auto ss = ssBytes(pair.clientPort);
        ASSERT_TRUE(ss);
        EXPECT_EQ(client->bytesIn, ss->first);
        EXPECT_EQ(client->bytesOut, ss->second);
    }
    // The first sample after a start has no rates to compare against.
    EXPECT_EQ(ours->rateIn, 0);

    monitor.refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !monitor.isLoading(); }, 20000));
    ASSERT_FALSE(monitor.lastError());
    EXPECT_TRUE(connectionAt(monitor, network::ConnectionProtocol::tcp, pair.clientPort));
}

TEST(SockDiagSocketSampleSource, OtherUsersSocketsRollUpOnTheirOwnLinesAsSsCountsThem) {
    if (::geteuid() != 0) GTEST_SKIP() << "making sockets of other users needs root";
    if (QStandardPaths::findExecutable("ss").isEmpty()) GTEST_SKIP() << "no ss(8)";
    // Users with no passwd entry and no other processes: their lines are named by number.
    constexpr uid_t readerUid = 54320, aliceUid = 54321, bobUid = 54322;
    // Bob's child is forked while alice's release end is open and inherits a copy of it. Locals
    // are destroyed in reverse order, so bob's child ends first; the other way round, alice's
    // child would never see its pipe close.
    OtherUsersSockets alice(aliceUid, true), bob(bobUid, false);
    if (!alice.ok || !bob.ok) GTEST_SKIP() << "could not open sockets as another user here";

    // The monitor runs as a third user, so it cannot see which processes hold the others' sockets.
    int lines[2];
    // Carries the reader's results as text, since objects built in the forked child cannot be seen
    // by the parent.
    ASSERT_EQ(::pipe(lines), 0);
    const pid_t reader = ::fork();
    if (reader == 0) {
        ::close(lines[0]);
        QByteArray out;
        // If the switch of user fails or no sockets are found, nothing is written, and the
        // parent's check for an empty text fails the test.
        if (becomeUser(readerUid)) {
            SockDiagSocketSampleSource source;
            const auto result = source.sample();
            if (result.sample && result.sample->sockets.size() > 0) {
                const auto rows = NetworkMonitor::rowsFromSample(*result.sample);
                // No earlier state is passed in, so this is a first sample. Each resulting line
                // holds id, socket count, best round trip, pid and interfaces, with "-" for a
                // missing value.
                const auto r = NetworkMonitor::reduceRows(rows.processes, rows.connections, {}, NetworkMonitor::Clock::now());
                for (const auto& p : r.processes)
                    out += p.id.toUtf8() + ' ' + QByteArray::number(p.connectionCount) + ' ' +
                           (p.bestRoundTripMillis ? QByteArray::number(*p.bestRoundTripMillis, 'f', 3) : "-") + ' ' +
                           (p.pid ? QByteArray::number(*p.pid) : "-") + ' ' + p.interfaceNames.join(',').toUtf8() + '\n';
            }
        }
        (void)!::write(lines[1], out.constData(), static_cast<size_t>(out.size()));
        ::_exit(0);
    }
    ::close(lines[1]);
    QByteArray text;
    char buffer[4096];
    // Read to the end before waiting for the child: with a full pipe it would block in its write
    // and never exit. The end of file arrives because the parent closed its own write end first.
    for (ssize_t n; (n = ::read(lines[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    ::close(lines[0]);
    ::waitpid(reader, nullptr, 0);
    ASSERT_FALSE(text.isEmpty()) << "the reader found no sockets";

    QHash<QString, QStringList> byLine;
    // Indexed by id, the first field. The ids looked up below are plain numbers with ".0", so
    // splitting at blanks keeps their columns in place.
    for (const QByteArray& line : text.split('\n'))
        if (!line.isEmpty()) byLine.insert(QString::fromUtf8(line.split(' ').value(0)), QString::fromUtf8(line).split(' '));
    struct Want { uid_t uid; bool hasRoundTrip; };
    // Alice has a connected pair and so a round trip; bob has a lone listener, which has none.
    for (const Want& want : {Want{aliceUid, true}, Want{bobUid, false}}) {
        const QString id = QString::number(want.uid) + QStringLiteral(".0");
        SCOPED_TRACE(id.toStdString());
        ASSERT_TRUE(byLine.contains(id)) << text.toStdString();
        const QStringList f = byLine.value(id);
        const auto [count, best] = ssOfUser(want.uid);
        EXPECT_EQ(f.value(1).toInt(), count); // each user's own sockets, as ss counts them
        EXPECT_EQ(f.value(2) != "-", want.hasRoundTrip);
        if (best && f.value(2) != "-") {
            // The reader wrote three decimals, which alone can shift the value by 0.0005, so the
            // comparison leaves some room.
            EXPECT_NEAR(f.value(2).toDouble(), *best, 0.002);
        }
        EXPECT_EQ(f.value(3), "-"); // a user's line has no process id
        EXPECT_EQ(f.value(4), "lo");
    }
    EXPECT_EQ(byLine.value(QString::number(aliceUid) + ".0").value(1).toInt(), 4); // listener, both ends, UDP
    // Bob's child opened a single listener. The fixed counts here catch the case where ss and the
    // source agree on a wrong number.
    EXPECT_EQ(byLine.value(QString::number(bobUid) + ".0").value(1).toInt(), 1);
}
