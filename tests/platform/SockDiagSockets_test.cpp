#include "platform/linux/SockDiagSockets.h"

#include "TestEnv.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <grp.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

using kestrova::platform::linux_::NetlinkWalk;
using kestrova::platform::linux_::SockDiagSockets;
using kestrova::platform::linux_::SocketOwner;
using kestrova::platform::linux_::SocketProtocol;
using kestrova::platform::linux_::SocketRecord;
using kestrova::platform::linux_::SocketSnapshot;

namespace {

struct Fd {
    int fd = -1;
    ~Fd() { reset(); }
    void reset() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

quint16 localPort(int fd) {
    sockaddr_in a{};
    socklen_t n = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    return ntohs(a.sin_port);
}

bool moveBytes(int from, int to, std::size_t count) {
    std::vector<char> data(count, 'k');
    std::size_t sent = 0, got = 0;
    std::vector<char> sink(65536);
    while (got < count) {
        if (sent < count) {
            const ssize_t n = ::send(from, data.data() + sent, std::min<std::size_t>(count - sent, 16384), MSG_DONTWAIT);
            if (n > 0) sent += static_cast<std::size_t>(n);
        }
        const ssize_t r = ::recv(to, sink.data(), sink.size(), MSG_DONTWAIT);
        if (r > 0) got += static_cast<std::size_t>(r);
        else if (r == 0) return false;
        else if (errno != EAGAIN) return false;
    }
    return true;
}

// A listener, a client and the accepted end on 127.0.0.1 that moved 100,000 bytes out and 5,000 back.
struct LoopbackPair {
    Fd listener, client, server, udp;
    quint16 listenPort = 0, clientPort = 0, udpPort = 0;
    bool ok = false;
    explicit LoopbackPair(std::size_t out = 100000, std::size_t back = 5000) {
        listener.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(listener.fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener.fd, 8) != 0) return;
        listenPort = localPort(listener.fd);
        a.sin_port = htons(listenPort);
        client.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::connect(client.fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return;
        server.fd = ::accept4(listener.fd, nullptr, nullptr, SOCK_CLOEXEC);
        clientPort = localPort(client.fd);
        udp.fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        a.sin_port = 0;
        ::bind(udp.fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        udpPort = localPort(udp.fd);
        ok = server.fd >= 0 && moveBytes(client.fd, server.fd, out) && moveBytes(server.fd, client.fd, back);
    }
};

const SocketRecord* find(const SocketSnapshot& s, SocketProtocol protocol, quint16 port) {
    for (const auto& r : s.sockets)
        if (r.protocol == protocol && r.family == AF_INET && r.localPort == port) return &r;
    return nullptr;
}

const SocketOwner* ownerOf(const SocketSnapshot& s, qint32 pid) {
    for (const auto& o : s.owners)
        if (o.pid == pid) return &o;
    return nullptr;
}

QString run(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(10000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// `ss -tinH`'s record whose local end is the port: the socket line and its indented info line, joined.
QString ssRecord(quint16 port) {
    const QString local = QStringLiteral("127.0.0.1:%1").arg(port);
    QString found, record;
    auto check = [&] {
        const QStringList f = record.split(' ', Qt::SkipEmptyParts);
        if (f.size() > 4 && f[3] == local) found = record;
    };
    for (const QString& line : run("ss", {"-tinH"}).split('\n')) {
        if (!line.startsWith(' ') && !line.startsWith('\t')) {
            check();
            record = line + ' ';
        } else {
            record += line;
        }
    }
    check();
    return found;
}

quint64 ssField(const QString& record, const char* name) {
    const QString key = QString::fromLatin1(name) + ':';
    const int at = record.indexOf(key);
    if (at < 0) return 0;
    int end = at + key.size();
    while (end < record.size() && record[end].isDigit()) ++end;
    return record.mid(at + key.size(), end - at - key.size()).toULongLong();
}


// A process of its own, under `uid` when one is given, that holds a loopback listener and on each command
// connects to it and moves `kBytes` from the accepted end to the client ('t'), closes the accepted end ('s')
// or the client ('c'), or all three at once ('b'), so that a test can sample in between.
class Peer {
public:
    static constexpr std::size_t kBytes = 1u << 20;
    quint16 listenPort = 0, clientPort = 0;
    pid_t pid = -1;

    explicit Peer(std::optional<uid_t> uid = std::nullopt) {
        int down[2], up[2];
        if (::pipe(down) != 0) return;
        if (::pipe(up) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            ::close(down[1]);
            ::close(up[0]);
            serve(down[0], up[1], uid);
        }
        ::close(down[0]);
        ::close(up[1]);
        commands_ = down[1];
        replies_ = up[0];
        ok_ = pid > 0 && readPorts();
    }
    ~Peer() {
        if (commands_ >= 0) ::close(commands_); // the child leaves at the end of its input
        if (replies_ >= 0) ::close(replies_);
        if (pid > 0) ::waitpid(pid, nullptr, 0);
    }
    bool ok() const { return ok_; }
    bool command(char c) { return ::write(commands_, &c, 1) == 1 && readPorts(); }

private:
    int commands_ = -1, replies_ = -1;
    bool ok_ = false;

    bool readPorts() {
        quint16 ports[2];
        if (::read(replies_, ports, sizeof ports) != sizeof ports) return false;
        listenPort = ports[0];
        clientPort = ports[1];
        return listenPort != 0;
    }

    // Only system calls after the fork: the test process may have threads holding locks.
    [[noreturn]] static void serve(int in, int out, std::optional<uid_t> uid) {
        if (uid && (::setgroups(0, nullptr) != 0 || ::setgid(*uid) != 0 || ::setuid(*uid) != 0)) ::_exit(1);
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener, 4) != 0) ::_exit(1);
        quint16 ports[2] = {localPort(listener), 0};
        if (::write(out, ports, sizeof ports) != sizeof ports) ::_exit(1);
        a.sin_port = htons(ports[0]);
        static char chunk[65536];
        int client = -1, server = -1;
        char c;
        while (::read(in, &c, 1) == 1) {
            if (c == 't' || c == 'b') {
                client = ::socket(AF_INET, SOCK_STREAM, 0);
                if (::connect(client, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) ::_exit(1);
                server = ::accept(listener, nullptr, nullptr);
                ports[1] = localPort(client);
                std::size_t sent = 0, got = 0;
                while (got < kBytes) {
                    if (sent < kBytes) {
                        const ssize_t n = ::send(server, chunk, std::min(kBytes - sent, sizeof chunk), MSG_DONTWAIT);
                        if (n > 0) sent += static_cast<std::size_t>(n);
                    }
                    const ssize_t r = ::recv(client, chunk, sizeof chunk, MSG_DONTWAIT);
                    if (r > 0) got += static_cast<std::size_t>(r);
                    else if (r == 0 || errno != EAGAIN) ::_exit(1);
                }
            }
            if (c == 's' || c == 'b') ::close(server);
            if (c == 'c' || c == 'b') ::close(client);
            if (::write(out, ports, sizeof ports) != sizeof ports) ::_exit(1);
        }
        ::_exit(0);
    }
};

// Another user's sockets for a test that runs as root: a uid no account has, and one of this test process
// alone, so no other process's traffic (another test's peer included) lands on its row.
uid_t otherUid() {
    return 100000 + static_cast<uid_t>(::getpid());
}

// Where a test finds the peer's traffic: its own row when the reader can read /proc, else its user's row
// (as an unprivileged reader sees another user's process).
struct OwnerView {
    const char* name;
    bool readsProc;
};

QString emptyProc(QTemporaryDir& dir) {
    QDir().mkpath(dir.path() + QStringLiteral("/proc"));
    return dir.path();
}

// A peer, under another user when the test runs as root, and a reader that reads /proc or, standing for an
// unprivileged reader, a /proc with no process in it.
struct Watched {
    uid_t uid;
    QTemporaryDir blind;
    Peer peer;
    SockDiagSockets reader;
    Watched(bool readsProc, bool root)
        : uid(root ? otherUid() : ::getuid()), peer(root ? std::optional<uid_t>(uid) : std::nullopt),
          reader(readsProc ? QStringLiteral("/") : emptyProc(blind)) {
        reader.open();
    }
};

// Runs a case against each view of a peer: through /proc, and as its user's row (only as root, which can
// start another user's process).
template <class F> void forEachView(F&& f) {
    const bool root = ::geteuid() == 0;
    for (const OwnerView view : {OwnerView{"its process", true}, OwnerView{"its user", false}}) {
        SCOPED_TRACE(view.name);
        if (!view.readsProc && !root) continue;
        Watched w(view.readsProc, root);
        ASSERT_TRUE(w.peer.ok());
        f(w, view);
        if (::testing::Test::HasFatalFailure() || ::testing::Test::IsSkipped()) return;
    }
}

const SocketOwner* peerRow(const SocketSnapshot& s, const Peer& peer, bool readsProc, uid_t uid) {
    for (const auto& o : s.owners)
        if (readsProc ? o.pid == peer.pid : (o.pid == 0 && o.uid == uid)) return &o;
    return nullptr;
}

const SocketRecord* connection(const SocketSnapshot& s, quint16 local, quint16 remote) {
    for (const auto& r : s.sockets)
        if (r.protocol == SocketProtocol::tcp && r.localPort == local && r.remotePort == remote) return &r;
    return nullptr;
}

} // namespace

TEST(SockDiagSockets, LoopbackPairAgreesWithSsAndTotalsNeverFall) {
    LoopbackPair pair;
    ASSERT_TRUE(pair.ok);
    SockDiagSockets reader;
    reader.open();
    std::string error;
    const auto snapshot = reader.sample(error);
    ASSERT_TRUE(snapshot) << error;
    if (!snapshot->countersReported) GTEST_SKIP() << "sock_diag refused here";

    const SocketRecord* client = find(*snapshot, SocketProtocol::tcp, pair.clientPort);
    ASSERT_TRUE(client);
    EXPECT_EQ(client->bytesOut, 100000u);
    EXPECT_EQ(client->bytesIn, 5000u);
    EXPECT_EQ(client->state, 1); // TCP_ESTABLISHED
    EXPECT_EQ(client->interfaceName, "lo");
    EXPECT_EQ(client->remoteHost, "127.0.0.1");
    EXPECT_EQ(client->remotePort, pair.listenPort);
    ASSERT_TRUE(client->rttMillis);
    EXPECT_GT(*client->rttMillis, 0);
    EXPECT_FALSE(client->congestion.empty());
    EXPECT_NE(client->cookie, 0u);
    EXPECT_EQ(client->ownerPid, ::getpid());
    EXPECT_FALSE(client->ownerName.empty());

    const SocketRecord* listener = find(*snapshot, SocketProtocol::tcp, pair.listenPort);
    ASSERT_TRUE(listener);
    EXPECT_EQ(listener->state, 10); // TCP_LISTEN
    EXPECT_EQ(listener->remoteHost, "*");
    EXPECT_FALSE(listener->remotePort);
    EXPECT_FALSE(listener->rttMillis);

    const SocketRecord* udp = find(*snapshot, SocketProtocol::udp, pair.udpPort);
    ASSERT_TRUE(udp);
    EXPECT_EQ(udp->state, 0);
    EXPECT_FALSE(udp->bytesIn);
    EXPECT_EQ(udp->ownerPid, ::getpid());

    const SocketOwner* us = ownerOf(*snapshot, ::getpid());
    ASSERT_TRUE(us);
    EXPECT_GE(us->bytesOut, 105000u); // both ends are ours
    EXPECT_GE(us->bytesIn, 105000u);

    if (!QStandardPaths::findExecutable("ss").isEmpty()) {
        const QString record = ssRecord(pair.clientPort);
        ASSERT_FALSE(record.isEmpty());
        EXPECT_TRUE(record.startsWith("ESTAB")) << record.toStdString();
        EXPECT_EQ(ssField(record, "bytes_sent"), *client->bytesOut);
        EXPECT_EQ(ssField(record, "bytes_received"), *client->bytesIn);
        EXPECT_TRUE(record.contains(QStringLiteral("127.0.0.1:%1").arg(pair.listenPort)));
        const QString withPids = run("ss", {"-tanpH"});
        bool named = false;
        for (const QString& line : withPids.split('\n'))
            if (line.split(' ', Qt::SkipEmptyParts).value(3) == QStringLiteral("127.0.0.1:%1").arg(pair.clientPort))
                named = line.contains(QStringLiteral("pid=%1,").arg(::getpid()));
        EXPECT_TRUE(named) << withPids.toStdString();
    }

    // The client and its peer close: our totals keep what they carried.
    pair.client.reset();
    pair.server.reset();
    const auto after = reader.sample(error);
    ASSERT_TRUE(after);
    EXPECT_FALSE(find(*after, SocketProtocol::tcp, pair.clientPort));
    const SocketOwner* still = ownerOf(*after, ::getpid());
    ASSERT_TRUE(still);
    EXPECT_GE(still->bytesOut, us->bytesOut);
    EXPECT_GE(still->bytesIn, us->bytesIn);
}

TEST(SockDiagSockets, ClosedWithDataInFlightStaysWithItsOwnerAndAgreesWithSs) {
    // The receiver takes 4 MB, then stops reading with a small window, so the sender's last bytes are still
    // queued when it closes: the kernel keeps sending them for a socket no process holds any more.
    Fd listener, client, server;
    listener.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int small = 4096;
    ::setsockopt(listener.fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener.fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(listener.fd, 4), 0);
    a.sin_port = htons(localPort(listener.fd));
    client.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::connect(client.fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    server.fd = ::accept4(listener.fd, nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(server.fd, 0);
    const quint16 port = localPort(client.fd);
    const std::size_t lifetime = 4u << 20;
    ASSERT_TRUE(moveBytes(client.fd, server.fd, lifetime));
    std::vector<char> chunk(65536, 'q');
    std::size_t queued = 0;
    for (int i = 0; i < 10000; ++i) {
        const ssize_t n = ::send(client.fd, chunk.data(), chunk.size(), MSG_DONTWAIT);
        if (n <= 0) break;
        queued += static_cast<std::size_t>(n);
    }
    ASSERT_GT(queued, 0u);

    SockDiagSockets reader;
    reader.open();
    std::string error;
    const auto open = reader.sample(error);
    ASSERT_TRUE(open) << error;
    if (!open->countersReported) GTEST_SKIP() << "sock_diag refused here";
    auto userLine = [](const SocketSnapshot& s) {
        quint64 out = 0;
        for (const auto& o : s.owners)
            if (o.pid == 0 && o.uid == ::getuid()) out = o.bytesOut;
        return out;
    };
    const SocketOwner* before = ownerOf(*open, ::getpid());
    ASSERT_TRUE(before);
    const quint64 ownBefore = before->bytesOut, userBefore = userLine(*open);

    client.reset();
    const auto closed = reader.sample(error);
    ASSERT_TRUE(closed) << error;
    const SocketRecord* orphan = find(*closed, SocketProtocol::tcp, port);
    ASSERT_TRUE(orphan) << "the closed socket left the kernel's table at once";
    EXPECT_EQ(orphan->inode, 0u); // no process holds it
    EXPECT_EQ(orphan->ownerPid, ::getpid());
    ASSERT_TRUE(orphan->bytesOut);
    EXPECT_GE(*orphan->bytesOut, lifetime);
    const SocketOwner* after = ownerOf(*closed, ::getpid());
    ASSERT_TRUE(after);
    EXPECT_GE(after->bytesOut, ownBefore); // the owner's total never falls
    // Its user's line does not take the socket's life a second time (other tests' sockets may add a little).
    EXPECT_LT(userLine(*closed), userBefore + lifetime);

    if (!QStandardPaths::findExecutable("ss").isEmpty()) {
        const QString record = ssRecord(port);
        ASSERT_FALSE(record.isEmpty());
        EXPECT_TRUE(record.startsWith("FIN-WAIT")) << record.toStdString();
        EXPECT_EQ(ssField(record, "bytes_sent"), *orphan->bytesOut) << record.toStdString();
        EXPECT_EQ(ssField(record, "bytes_received"), orphan->bytesIn.value_or(0));
        // `ss` names no process for it either.
        for (const QString& line : run("ss", {"-tanpH"}).split('\n'))
            if (line.split(' ', Qt::SkipEmptyParts).value(3) == QStringLiteral("127.0.0.1:%1").arg(port)) {
                EXPECT_FALSE(line.contains("pid=")) << line.toStdString();
            }
    }

    // The receiver drains it; once the kernel destroys it, its final count stays with its owner.
    std::vector<char> sink(65536);
    for (int i = 0; i < 100000; ++i) {
        const ssize_t r = ::recv(server.fd, sink.data(), sink.size(), 0);
        if (r <= 0) break;
    }
    server.reset();
    for (int i = 0; i < 50 && find(*reader.sample(error), SocketProtocol::tcp, port); ++i) ::usleep(20000);
    const auto gone = reader.sample(error);
    ASSERT_TRUE(gone);
    if (gone->lostDestroyEvents) GTEST_SKIP() << "the kernel dropped destroy events";
    EXPECT_FALSE(find(*gone, SocketProtocol::tcp, port));
    const SocketOwner* last = ownerOf(*gone, ::getpid());
    ASSERT_TRUE(last);
    EXPECT_GE(last->bytesOut, after->bytesOut);
    EXPECT_GE(last->bytesOut, lifetime + queued); // the queued bytes were sent under it too
    EXPECT_LT(userLine(*gone), userBefore + lifetime);
}

TEST(SockDiagSockets, SocketsClosedBetweenSamplesStillCount) {
    SockDiagSockets reader;
    reader.open();
    std::string error;
    const auto before = reader.sample(error);
    ASSERT_TRUE(before) << error;
    if (!before->countersReported) GTEST_SKIP() << "sock_diag refused here";
    auto unknown = [&](const SocketSnapshot& s) {
        for (const auto& o : s.owners)
            if (o.pid == 0 && o.uid == SockDiagSockets::unknownUid) return o;
        return SocketOwner{};
    };
    { LoopbackPair shortLived(300000, 10); ASSERT_TRUE(shortLived.ok); }
    const auto after = reader.sample(error);
    ASSERT_TRUE(after);
    if (after->lostDestroyEvents) GTEST_SKIP() << "the kernel dropped destroy events";
    // Listener and connection were born and closed between two samples: no owner is known, and the row
    // for closed connections carries both ends.
    EXPECT_EQ(unknown(*after).name, "Closed connections");
    EXPECT_GE(unknown(*after).bytesOut, unknown(*before).bytesOut + 300000);
    EXPECT_GE(unknown(*after).bytesIn, unknown(*before).bytesIn + 300000);
}

// The figures of one peer's row over a run of samples.
struct RowTrail {
    std::vector<quint64> outs;
    // What the rates integrate to: every rise, from the first sample on (a fall counts as no traffic).
    quint64 integrated() const {
        quint64 sum = 0;
        for (std::size_t i = 1; i < outs.size(); ++i)
            if (outs[i] > outs[i - 1]) sum += outs[i] - outs[i - 1];
        return sum;
    }
};

TEST(SockDiagSockets, AClosedSocketWaitingInFinWait2KeepsItsCountsAndOwner) {
    // The peer's accepted end sends 1 MiB and closes while the client holds on: the kernel keeps the closed
    // end as a FIN-WAIT-2 stub without counters or uid until the client closes too.
    forEachView([](Watched& w, const OwnerView& view) {
        const uid_t uid = w.uid;
        Peer& peer = w.peer;
        SockDiagSockets& reader = w.reader;
        std::string error;
        RowTrail trail;
        std::optional<SocketSnapshot> s;
        auto next = [&] {
            s = reader.sample(error);
            const SocketOwner* row = s ? peerRow(*s, peer, view.readsProc, uid) : nullptr;
            trail.outs.push_back(row ? row->bytesOut : 0);
            return s.has_value();
        };
        ASSERT_TRUE(next()) << error;
        if (!s->countersReported) GTEST_SKIP() << "sock_diag refused here";

        ASSERT_TRUE(peer.command('t'));
        ASSERT_TRUE(next());
        const SocketRecord* server = connection(*s, peer.listenPort, peer.clientPort);
        ASSERT_TRUE(server && server->bytesOut);
        const quint64 lifetime = trail.outs.back();
        EXPECT_EQ(lifetime, *server->bytesOut);
        EXPECT_GE(lifetime, Peer::kBytes);
        if (!QStandardPaths::findExecutable("ss").isEmpty()) {
            EXPECT_EQ(ssField(ssRecord(peer.listenPort), "bytes_sent"), lifetime);
        }

        ASSERT_TRUE(peer.command('s'));
        const SocketRecord* stub = nullptr;
        for (int i = 0; i < 50 && !stub; ++i) {
            ASSERT_TRUE(next());
            stub = connection(*s, peer.listenPort, peer.clientPort);
            if (stub && (stub->state != 5 || stub->inode)) stub = nullptr;
            if (!stub) ::usleep(20000);
        }
        ASSERT_TRUE(stub) << "the closed end never waited in FIN-WAIT-2";
        EXPECT_EQ(stub->bytesOut, lifetime); // kept from when it lived
        EXPECT_EQ(stub->uid, uid);
        if (view.readsProc) {
            EXPECT_EQ(stub->ownerPid, peer.pid);
        }
        if (!QStandardPaths::findExecutable("ss").isEmpty()) {
            const QString record = ssRecord(peer.listenPort);
            EXPECT_TRUE(record.startsWith("FIN-WAIT-2")) << record.toStdString();
            EXPECT_FALSE(record.contains("bytes_sent")) << record.toStdString(); // the kernel reports none
        }

        ASSERT_TRUE(peer.command('c'));
        for (int i = 0; i < 50; ++i) {
            ASSERT_TRUE(next());
            if (!connection(*s, peer.listenPort, peer.clientPort) && !connection(*s, peer.clientPort, peer.listenPort))
                break;
            ::usleep(20000);
        }
        EXPECT_FALSE(connection(*s, peer.listenPort, peer.clientPort));
        if (s->lostDestroyEvents) GTEST_SKIP() << "the kernel dropped destroy events";
        // The row's upload is the socket's life at every sample from the transfer on: it neither falls
        // while the closed end waits, nor rises again when it goes.
        for (std::size_t i = 1; i < trail.outs.size(); ++i) {
            EXPECT_EQ(trail.outs[i], lifetime) << "sample " << i;
        }
        EXPECT_EQ(trail.integrated(), lifetime);
    });
}

TEST(SockDiagSockets, AConnectionBornAndClosedBetweenSamplesGoesToTheListenersOwner) {
    // The kernel reports uid 0 for every destroyed socket: the accepted end belongs to the listener's owner,
    // and the client end, whose process is unknown, to the row for closed connections, not to root.
    forEachView([](Watched& w, const OwnerView& view) {
        const uid_t uid = w.uid;
        Peer& peer = w.peer;
        SockDiagSockets& reader = w.reader;
        std::string error;
        const auto before = reader.sample(error);
        ASSERT_TRUE(before) << error;
        if (!before->countersReported) GTEST_SKIP() << "sock_diag refused here";
        const SocketOwner* idle = peerRow(*before, peer, view.readsProc, uid);
        ASSERT_TRUE(idle); // its listener
        EXPECT_EQ(idle->bytesOut, 0u);

        ASSERT_TRUE(peer.command('b'));
        std::optional<SocketSnapshot> after;
        for (int i = 0; i < 50; ++i) { // until the accepted end has left its FIN-WAIT-2 stub
            after = reader.sample(error);
            ASSERT_TRUE(after);
            if (!connection(*after, peer.listenPort, peer.clientPort)) break;
            ::usleep(20000);
        }
        if (after->lostDestroyEvents) GTEST_SKIP() << "the kernel dropped destroy events";
        const SocketOwner* row = peerRow(*after, peer, view.readsProc, uid);
        ASSERT_TRUE(row);
        EXPECT_GE(row->bytesOut, Peer::kBytes);
        EXPECT_LT(row->bytesOut, 2 * Peer::kBytes);
        EXPECT_LE(row->bytesIn, 1u); // the client's download is not the listener's (its FIN may count)
        const SocketOwner* closed = nullptr;
        for (const auto& o : after->owners)
            if (o.pid == 0 && o.uid == SockDiagSockets::unknownUid) closed = &o;
        ASSERT_TRUE(closed);
        EXPECT_GE(closed->bytesIn, Peer::kBytes);
    });
}

TEST(SockDiagSockets, WithoutSockDiagTheProcTextListsSocketsWithoutCounters) {
    LoopbackPair pair;
    ASSERT_TRUE(pair.ok);
    SockDiagSockets reader(QStringLiteral("/"), false);
    std::string error;
    const auto snapshot = reader.sample(error);
    ASSERT_TRUE(snapshot) << error;
    EXPECT_FALSE(snapshot->countersReported);
    const SocketRecord* client = find(*snapshot, SocketProtocol::tcp, pair.clientPort);
    ASSERT_TRUE(client);
    EXPECT_EQ(client->state, 1); // TCP_ESTABLISHED
    EXPECT_FALSE(client->bytesOut);
    EXPECT_FALSE(client->rttMillis);
    EXPECT_EQ(client->ownerPid, ::getpid());
    EXPECT_EQ(client->interfaceName, "lo");
    ASSERT_TRUE(find(*snapshot, SocketProtocol::udp, pair.udpPort));
    EXPECT_EQ(find(*snapshot, SocketProtocol::tcp, pair.listenPort)->remoteHost, "*");

    SockDiagSockets nothing(kestrova::test::fixture("missing"), false);
    EXPECT_FALSE(nothing.sample(error));
    EXPECT_EQ(error.rfind("Socket statistics are unavailable: ", 0), 0u) << error;
}

TEST(SockDiagSockets, ASocketInPlaceOfAnotherDescriptorStillFindsItsOwner) {
    // Descriptors are read again only when their count changes; a socket opened in the place of a closed
    // file leaves the count as it was and must still be ours.
    SockDiagSockets reader(QStringLiteral("/"), false);
    std::string error;
    Fd spare;
    spare.fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(spare.fd, 0);
    ASSERT_TRUE(reader.sample(error)) << error;
    spare.reset();
    Fd udp;
    udp.fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(udp.fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    for (int round = 0; round < 2; ++round) { // and once more, from what the first sample remembered
        const auto snapshot = reader.sample(error);
        ASSERT_TRUE(snapshot) << error;
        const SocketRecord* record = find(*snapshot, SocketProtocol::udp, localPort(udp.fd));
        ASSERT_TRUE(record);
        EXPECT_EQ(record->ownerPid, ::getpid());
    }
}

TEST(SockDiagSockets, ASocketUnderAReusedNumberIsFoundWhenTheCountAlsoChanged) {
    // A process whose count changed has only its new descriptor numbers read; a socket that took the number
    // of a closed file is not among them and must still be found.
    SockDiagSockets reader(QStringLiteral("/"), false);
    std::string error;
    Fd spare;
    spare.fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(spare.fd, 0);
    const int number = spare.fd;
    ASSERT_TRUE(reader.sample(error)) << error;
    spare.reset();
    Fd udp;
    udp.fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(udp.fd, number);
    Fd more;
    more.fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(udp.fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    for (int round = 0; round < 2; ++round) {
        const auto snapshot = reader.sample(error);
        ASSERT_TRUE(snapshot) << error;
        const SocketRecord* record = find(*snapshot, SocketProtocol::udp, localPort(udp.fd));
        ASSERT_TRUE(record);
        EXPECT_EQ(record->ownerPid, ::getpid());
        more.reset(); // the count changes again for the second round
    }
}

TEST(SockDiagSockets, ProcNetTextTable) {
    const std::string v4 =
        "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
        "   0: 0100007F:0035 00000000:0000 0A 00000000:00000000 00:00000000 00000000   101        0 12345 1 0\n"
        "   1: 0100007F:A2B4 0100007F:1F90 01 00000000:00000000 00:00000000 00000000  1000        0 777 1 0\n"
        "   2: 0100007F:A2B5 0100007F:1F90 06 00000000:00000000 00:00000000 00000000     0        0 0 1 0\n"
        "   3: 0100007G:A2B5 0100007F:1F90 01 00000000:00000000 00:00000000 00000000     0        0 5 1 0\n"
        "   4: 0100007F:A2B5 0100007F\n";
    const auto rows = SockDiagSockets::parseProcNet(v4, AF_INET, SocketProtocol::tcp);
    ASSERT_EQ(rows.size(), 2u); // time-wait, a bad address and a cut line are skipped
    EXPECT_EQ(rows[0].localHost, "127.0.0.1");
    EXPECT_EQ(rows[0].localPort, 53);
    EXPECT_EQ(rows[0].remoteHost, "*");
    EXPECT_FALSE(rows[0].remotePort);
    EXPECT_EQ(rows[0].state, 10);
    EXPECT_EQ(rows[0].uid, 101u);
    EXPECT_EQ(rows[0].inode, 12345u);
    EXPECT_EQ(rows[1].remotePort, 8080);

    const std::string v6 =
        "  sl  local_address                         remote_address                        st ...\n"
        "   0: 00000000000000000000000001000000:0277 00000000000000000000000000000000:0000 07 "
        "00000000:00000000 00:00000000 00000000     0        0 99 2 0\n"
        "   1: 0000000000000000FFFF00000100007F:0050 000080FE00000000FF005452123456FE:01BB 01 "
        "00000000:00000000 00:00000000 00000000     0        0 98 2 0\n";
    const auto udp = SockDiagSockets::parseProcNet(v6, AF_INET6, SocketProtocol::udp);
    ASSERT_EQ(udp.size(), 2u);
    EXPECT_EQ(udp[0].localHost, "::1");
    EXPECT_EQ(udp[0].localPort, 631);
    EXPECT_EQ(udp[0].state, 0); // UDP has no state
    EXPECT_EQ(udp[1].localHost, "::ffff:127.0.0.1");
    EXPECT_EQ(udp[1].remoteHost, "fe80::5254:ff:fe56:3412");
    EXPECT_EQ(udp[1].remotePort, 443);
}

namespace {

// A hand-built sock_diag reply: inet_diag_msg and attributes.
std::vector<unsigned char> diagMessage(quint32 seq, std::size_t infoLength, bool zeroAttribute = false) {
    std::vector<unsigned char> b(NLMSG_HDRLEN);
    inet_diag_msg m{};
    m.idiag_family = AF_INET;
    m.idiag_state = 1;
    m.id.idiag_sport = htons(40000);
    m.id.idiag_dport = htons(443);
    m.id.idiag_src[0] = htonl(0x0a000002);
    m.id.idiag_dst[0] = htonl(0x5db8d822);
    m.id.idiag_cookie[0] = 7;
    m.id.idiag_cookie[1] = 1;
    m.idiag_uid = 1000;
    m.idiag_inode = 4242;
    const auto* mp = reinterpret_cast<const unsigned char*>(&m);
    b.insert(b.end(), mp, mp + sizeof m);
    auto attribute = [&](quint16 type, const void* p, std::size_t n) {
        nlattr a{static_cast<quint16>(NLA_HDRLEN + n), type};
        const auto* ap = reinterpret_cast<const unsigned char*>(&a);
        b.insert(b.end(), ap, ap + sizeof a);
        b.insert(b.end(), static_cast<const unsigned char*>(p), static_cast<const unsigned char*>(p) + n);
        b.resize(NLA_ALIGN(b.size()));
    };
    attribute(INET_DIAG_CONG, "cubic", 6);
    tcp_info info{};
    info.tcpi_rtt = 12500;
    info.tcpi_rttvar = 3000;
    info.tcpi_total_retrans = 4;
    info.tcpi_bytes_received = 5000;
    info.tcpi_bytes_sent = 100000;
    info.tcpi_bytes_acked = 99000;
    info.tcpi_bytes_retrans = 1460;
    attribute(INET_DIAG_INFO, &info, std::min(infoLength, sizeof info));
    if (zeroAttribute) {
        nlattr a{0, INET_DIAG_MARK};
        const auto* ap = reinterpret_cast<const unsigned char*>(&a);
        b.insert(b.end(), ap, ap + sizeof a);
    }
    nlmsghdr h{};
    h.nlmsg_len = static_cast<quint32>(b.size());
    h.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    h.nlmsg_seq = seq;
    std::memcpy(b.data(), &h, sizeof h);
    return b;
}

std::vector<unsigned char> control(quint32 seq, quint16 type, int error = 0) {
    std::vector<unsigned char> b(NLMSG_LENGTH(type == NLMSG_ERROR ? sizeof(nlmsgerr) : sizeof(int)));
    nlmsghdr h{static_cast<quint32>(b.size()), type, 0, seq, 0};
    std::memcpy(b.data(), &h, sizeof h);
    const int e = -error;
    std::memcpy(b.data() + NLMSG_HDRLEN, &e, sizeof e);
    return b;
}

struct Walked {
    NetlinkWalk result;
    int error = 0;
    std::vector<SocketRecord> rows;
};

Walked walk(const std::vector<std::vector<unsigned char>>& parts, std::size_t cut = 0) {
    std::vector<unsigned char> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    if (cut) all.resize(all.size() - cut);
    Walked w;
    w.result = kestrova::platform::linux_::walkNetlinkMessages(all.data(), all.size(), 9, [&](const nlmsghdr& m) {
        SocketRecord r;
        if (!SockDiagSockets::parseDiagMessage(m, SocketProtocol::tcp, r)) return false;
        w.rows.push_back(r);
        return true;
    }, w.error);
    return w;
}

} // namespace

TEST(SockDiagSockets, HandBuiltRepliesGiveRecordsOrAnError) {
    auto w = walk({diagMessage(9, sizeof(tcp_info)), control(9, NLMSG_DONE)});
    EXPECT_EQ(w.result, NetlinkWalk::done);
    ASSERT_EQ(w.rows.size(), 1u);
    const SocketRecord& r = w.rows[0];
    EXPECT_EQ(r.cookie, (1ULL << 32) | 7);
    EXPECT_EQ(r.localHost, "10.0.0.2");
    EXPECT_EQ(r.localPort, 40000);
    EXPECT_EQ(r.remoteHost, "93.184.216.34");
    EXPECT_EQ(r.remotePort, 443);
    EXPECT_EQ(r.uid, 1000u);
    EXPECT_EQ(r.inode, 4242u);
    EXPECT_EQ(r.congestion, "cubic");
    EXPECT_EQ(r.bytesIn, 5000u);
    EXPECT_EQ(r.bytesOut, 100000u);
    EXPECT_EQ(r.retransmittedBytes, 1460u);
    EXPECT_EQ(r.retransmits, 4u);
    EXPECT_DOUBLE_EQ(*r.rttMillis, 12.5);
    EXPECT_DOUBLE_EQ(*r.rttVarianceMillis, 3.0);

    // A short tcp_info (an old kernel): only the fields it covers.
    w = walk({diagMessage(9, offsetof(tcp_info, tcpi_bytes_sent)), control(9, NLMSG_DONE)});
    ASSERT_EQ(w.rows.size(), 1u);
    EXPECT_EQ(w.rows[0].bytesOut, 99000u); // the acknowledged bytes stand in
    EXPECT_EQ(w.rows[0].bytesIn, 5000u);
    EXPECT_FALSE(w.rows[0].retransmittedBytes);
    w = walk({diagMessage(9, 8), control(9, NLMSG_DONE)});
    ASSERT_EQ(w.rows.size(), 1u);
    EXPECT_FALSE(w.rows[0].bytesIn);
    EXPECT_FALSE(w.rows[0].rttMillis);

    // Damage: the records before it, then an error.
    w = walk({diagMessage(9, sizeof(tcp_info)), diagMessage(9, sizeof(tcp_info), true), control(9, NLMSG_DONE)});
    EXPECT_EQ(w.result, NetlinkWalk::failed);
    EXPECT_EQ(w.rows.size(), 1u);
    w = walk({diagMessage(9, sizeof(tcp_info)), diagMessage(9, sizeof(tcp_info))}, 30);
    EXPECT_EQ(w.result, NetlinkWalk::failed);
    EXPECT_EQ(w.error, EBADMSG);
    EXPECT_EQ(w.rows.size(), 1u);
    w = walk({diagMessage(9, sizeof(tcp_info)), control(9, NLMSG_ERROR, EACCES)});
    EXPECT_EQ(w.result, NetlinkWalk::failed);
    EXPECT_EQ(w.error, EACCES);
    w = walk({diagMessage(8, sizeof(tcp_info)), control(9, NLMSG_DONE)}); // a stale reply
    EXPECT_EQ(w.result, NetlinkWalk::done);
    EXPECT_TRUE(w.rows.empty());
}
