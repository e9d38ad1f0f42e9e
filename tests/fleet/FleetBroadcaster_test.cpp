/*
 * Real FleetBroadcaster instances are driven over loopback TCP, while the host name and the DNS-SD
 * advertisement come from fakes, so replies, counters, time limits and open descriptors can be
 * checked from outside. The fixture starts a server on a port the system picks, and tests send raw
 * bytes to it and read what comes back until the connection closes. Server and Qt clients share
 * one thread and one event loop, so a waiting test has to keep that loop turning. The flood alone
 * uses plain sockets on a second thread. A test that starts the server again must read the bound
 * port again before connecting.
 */
#include "fleet/FleetBroadcaster.h"

#include "LoopbackClient.h"
#include "platform/Port.h"
#include "platform/fake/FakeHostInfo.h"
#include "platform/fake/FakeServicePublisher.h"

#include <gtest/gtest.h>

#include "fleet/PeerClient.h"

#include <QDir>
#include <QTcpServer>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <list>
#include <memory>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using kestrova::fleet::constantTimeEquals;
using kestrova::fleet::decodeFleetSnapshot;
using kestrova::fleet::FleetBroadcaster;
using kestrova::fleet::FleetSnapshot;
using kestrova::platform::HostInfo;
using kestrova::platform::ScopedPort;
using kestrova::platform::ServicePublisher;
using kestrova::platform::fake::FakeHostInfo;
using kestrova::platform::fake::FakeServicePublisher;
using kestrova::test::LoopbackClient;

namespace {

// The table of request lines depends on these 32 characters: the last is "f", so the first 31
// followed by "0" make a token of the right length that is wrong in its final byte only.
const QString token = QStringLiteral("0123456789abcdef0123456789abcdef");

// The fixed capture time keeps the record independent of the real clock. Tests that need a record
// that is huge or cannot be encoded change one field of this one.
FleetSnapshot snapshot() {
    FleetSnapshot s;
    s.machineID = "ID";
    s.name = "bench";
    s.capturedAt = QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC);
    return s;
}

// The entries of /proc/self/fd are links, and those of sockets lead to no regular file, so
// QDir::System is needed to have them counted. The total also holds descriptors that have nothing
// to do with the server, so callers compare it with a baseline taken earlier in the same test.
int openDescriptors() { return static_cast<int>(QDir("/proc/self/fd").entryList(QDir::Files | QDir::System).size()); }

// Members are built in the order they are declared and destroyed in reverse. Both fakes therefore
// sit in their ScopedPort before the server is constructed, and the server is gone before they are
// released. Moving `server` above them would break both.
class FleetServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The name is set before start() because starting is what advertises it.
        host->name = "Workbench";
        // Port 0 lets the system choose a free port, so test runs side by side do not collide. The
        // provider counts its calls in `built`, which tells a test how many snapshots were really
        // made.
        server.start(0, token, [this] {
            ++built;
            return snapshot();
        });
        ASSERT_TRUE(server.isBroadcasting()) << server.lastError().toStdString();
        port = static_cast<quint16>(server.boundPort());
    }

    // One connection per call: the temporary client lives until the end of the full expression, so
    // it is destroyed once its reply has been returned.
    QByteArray exchange(const QByteArray& payload) { return LoopbackClient(port, payload).replyAfterClose(); }

    std::shared_ptr<FakeHostInfo> host = std::make_shared<FakeHostInfo>();
    ScopedPort<HostInfo> scopedHost{host};
    std::shared_ptr<FakeServicePublisher> publisher = std::make_shared<FakeServicePublisher>();
    ScopedPort<ServicePublisher> scopedPublisher{publisher};
    FleetBroadcaster server;
    quint16 port = 0;
    int built = 0;
};

} // namespace

// Two empty values compare as different, so an empty token never matches an empty request. In
// UTF-8 "é" takes two bytes, which makes "clé" four bytes and "cle" three, and the last pair
// already differs in length.
TEST(FleetServerCompare, ConstantTimeEqualsOnBytes) {
    EXPECT_TRUE(constantTimeEquals("abc", "abc"));
    EXPECT_FALSE(constantTimeEquals("abc", "abd")); // only the last byte differs
    EXPECT_FALSE(constantTimeEquals("abc", "abcd"));
    EXPECT_FALSE(constantTimeEquals("", ""));
    EXPECT_TRUE(constantTimeEquals("clé", "clé"));
    EXPECT_FALSE(constantTimeEquals("clé", "cle"));
}

// Each request as its first chunk on a real connection, and what the server answers.
TEST_F(FleetServerTest, RequestLineTable) {
    struct Case {
        const char* name;
        QByteArray payload;
        bool served;
    };
    const QByteArray t = token.toUtf8();
    // 0xC3 opens a two-byte UTF-8 sequence whose second byte never comes, so the chunk ends in the
    // middle of a character right after a correct token.
    QByteArray splitCharacter = "GET " + t + "\xc3";
    // The valid line is 4 + 32 + 1 = 37 bytes and the filler brings the payload to 5037. The
    // request is complete well before byte 4096, so the excess after it does not spoil it.
    QByteArray oversized = "GET " + t + "\n" + QByteArray(5000, 'x');
    // Read together, the rows fix what is forgiven: spaces, tabs and a no-break space around the
    // line are trimmed, and empty lines before it are skipped. A carriage return is not trimmed, a
    // line of blanks counts as the request, and the method's case and the single space after it
    // must match exactly.
    const Case cases[] = {
        {"plain", "GET " + t + "\n", true},
        {"no line feed", "GET " + t, true},
        {"carriage return", "GET " + t + "\r\n", false},
        {"spaces and tabs around", " \t GET " + t + "\t \n", true},
        {"no-break space around", "\xc2\xa0GET " + t + "\n", true},
        {"lower case", "get " + t + "\n", false},
        {"two spaces", "GET  " + t + "\n", false},
        {"empty lines first", "\n\n\nGET " + t + "\n", true},
        {"a blank first line", "   \nGET " + t + "\n", false},
        {"second line ignored", "GET " + t + "\nGET wrong\n", true},
        {"wrong token", "GET " + t.left(31) + "0\n", false},
        {"part of the token", "GET " + t.left(16), false},
        {"longer token", "GET " + t + "0\n", false},
        {"over 4096 bytes, judged on the first chunk", oversized, true},
        {"cut inside a character", splitCharacter, false},
        {"malformed UTF-8", "GET \xff\xfe\n", false},
        {"method only", "GET \n", false},
    };
    int rejected = 0;
    for (const Case& c : cases) {
        const QByteArray reply = exchange(c.payload);
        if (c.served) {
            // An answer is exactly one line: it ends in a line feed and holds no other. The first
            // check is an ASSERT, so a missing reply ends the test here and names the row.
            ASSERT_TRUE(reply.endsWith('\n')) << c.name;
            EXPECT_EQ(reply.count('\n'), 1) << c.name;
            EXPECT_TRUE(decodeFleetSnapshot(reply).has_value()) << c.name;
        } else {
            EXPECT_EQ(reply, "401\n") << c.name;
            ++rejected;
        }
    }
    // Ten of the seventeen rows expect 401, so the counter must stand at 10. The seven served rows
    // must not have raised it.
    EXPECT_EQ(server.rejectedRequests(), rejected);
    EXPECT_TRUE(server.lastServedAt().isValid());
    EXPECT_EQ(server.connectedPeers(), 0);
}

// The first reply is awaited before the second request is written, so the two cannot arrive as one
// chunk. One line feed in the reply and one provider call show that the later bytes led to no
// second answer.
TEST_F(FleetServerTest, ASecondRequestIsNeverReadAndTheConnectionCloses) {
    LoopbackClient client(port, "GET " + token.toUtf8() + "\n");
    (void)QTest::qWaitFor([&] { return !client.reply.isEmpty(); }, 3000);
    client.socket.write("GET " + token.toUtf8() + "\n");
    const QByteArray reply = client.replyAfterClose();
    EXPECT_TRUE(client.closed);
    EXPECT_EQ(reply.count('\n'), 1);
    EXPECT_EQ(built, 1);
}

TEST_F(FleetServerTest, WithoutAProviderOrAnEncodableRecordTheAnswerIs500) {
    // SetUp has already started the server with a working provider; this start replaces it with
    // none. A correct token then gets 500, since there is nothing to build a record with.
    server.start(0, token, nullptr);
    port = static_cast<quint16>(server.boundPort());
    EXPECT_EQ(exchange("GET " + token.toUtf8() + "\n"), "500\n");
    server.start(0, token, [] {
        FleetSnapshot s = snapshot();
        // The provider runs normally, but a NaN in the record keeps it from being encoded, which
        // ends in the same 500.
        s.cpuPercent = std::numeric_limits<double>::quiet_NaN();
        return s;
    });
    port = static_cast<quint16>(server.boundPort());
    EXPECT_EQ(exchange("GET " + token.toUtf8() + "\n"), "500\n");
    // A 500 is neither a refusal nor a success: it leaves the rejection counter at 0 and the last
    // served time unset.
    EXPECT_EQ(server.rejectedRequests(), 0);
    EXPECT_FALSE(server.lastServedAt().isValid());
}

TEST_F(FleetServerTest, AClientThatClosesAtOnceIsRejectedAndOneThatSaysNothingIsDroppedAtTheDeadline) {
    {
        // This client connects and leaves without sending a byte, which counts as one rejected
        // request. The inner scope destroys it before the silent client opens, so the peer count
        // of 1 further down belongs to the silent one alone.
        LoopbackClient quitter(port);
        (void)QTest::qWaitFor([&] { return quitter.socket.state() == QAbstractSocket::ConnectedState; }, 2000);
        quitter.socket.disconnectFromHost();
        (void)QTest::qWaitFor([&] { return server.rejectedRequests() == 1; }, 2000);
    }
    EXPECT_EQ(server.rejectedRequests(), 1);

    LoopbackClient silent(port);
    (void)QTest::qWaitFor([&] { return server.connectedPeers() == 1; }, 2000);
    EXPECT_EQ(server.connectedPeers(), 1);
    // The wait is longer than the deadline so that a late close is still seen, and the elapsed
    // check below guards the other side: a close much before the deadline fails. Its 100 ms of
    // slack covers the gap between the client's clock and the server's.
    const QByteArray reply = silent.replyAfterClose(FleetBroadcaster::deadlineMillis + 2000);
    EXPECT_TRUE(silent.closed);
    EXPECT_GE(silent.connectedAt.elapsed(), FleetBroadcaster::deadlineMillis - 100);
    EXPECT_EQ(reply, QByteArray()); // no reply
    EXPECT_EQ(server.rejectedRequests(), 1); // and not counted
    EXPECT_EQ(server.connectedPeers(), 0);
}

// A reply larger than the socket buffers, to a client that never reads it: the server lets go of the
// connection 2 s after the reply.
TEST_F(FleetServerTest, APeerThatDoesNotReadItsReplyIsCutOffAfterTheGrace) {
    server.start(0, token, [] {
        FleetSnapshot s = snapshot();
        // Each "x" is one byte in UTF-8, so the reply is at least 16 MiB, and the server cannot
        // hand all of it to the kernel while the peer leaves it unread.
        s.name = QString(16 * 1024 * 1024, u'x');
        return s;
    });
    port = static_cast<quint16>(server.boundPort());
    LoopbackClient(port, "GET nope\n").replyAfterClose(); // what Qt sets up once is in the baseline
    // The pause lets the loop finish closing the first connection; a descriptor still open now
    // would inflate the baseline and upset the exact counts below.
    QTest::qWait(100);
    const int baseline = openDescriptors();

    QTcpSocket reader;
    reader.setReadBufferSize(16); // Qt stops taking bytes from the kernel: the peer does not read
    QObject::connect(&reader, &QTcpSocket::connected, [&] { reader.write("GET " + token.toUtf8() + "\n"); });
    reader.connectToHost(QHostAddress::LocalHost, port);
    (void)QTest::qWaitFor([&] { return openDescriptors() == baseline + 2; }, 2000); // both ends open
    // The client and the server live in the same process, so one connection adds two descriptors.
    EXPECT_EQ(openDescriptors(), baseline + 2);
    // This stops half a second short of the grace, when the server must still hold its end.
    // Together with the later drop to baseline + 1, it pins the cut from both sides.
    QTest::qWait(FleetBroadcaster::flushGraceMillis - 500);
    EXPECT_EQ(openDescriptors(), baseline + 2); // still flushing
    (void)QTest::qWaitFor([&] { return openDescriptors() == baseline + 1; }, 3000);
    EXPECT_EQ(openDescriptors(), baseline + 1); // only the client's own end is left
}

TEST_F(FleetServerTest, AdvertisesTheBoundPortUnderTheComputerNameWhileItListens) {
    ASSERT_EQ(publisher->offers().size(), 1);
    EXPECT_EQ(publisher->offers()[0].name, "Workbench");
    EXPECT_EQ(publisher->offers()[0].type, "_kestrova._tcp");
    EXPECT_EQ(publisher->offers()[0].port, port);
    EXPECT_NE(port, 0);

    // A DNS-SD instance name may take at most 63 bytes. At two bytes each, 31 characters make 62
    // and a 32nd would make 64, so the name is cut to 31 and no character is split.
    host->name = QString(70, QChar(0x00e9)); // 140 bytes of UTF-8
    server.start(0, token, [] { return snapshot(); });
    ASSERT_EQ(publisher->offers().size(), 1); // the old run's advertisement went
    EXPECT_EQ(publisher->offers()[0].name, QString(31, QChar(0x00e9)));
    // With no computer name to be had, the advertisement falls back to a fixed word.
    host->name.reset();
    server.start(0, token, [] { return snapshot(); });
    EXPECT_EQ(publisher->offers()[0].name, "Computer");

    server.stop();
    EXPECT_TRUE(publisher->offers().isEmpty());
}

TEST_F(FleetServerTest, StopAndRestartCloseWaitingConnectionsWithoutRepliesAndKeepTheCounters) {
    // One refused and one served request give both counters a value, so a restart or stop that
    // reset them would show at the end.
    exchange("GET nope\n");
    exchange("GET " + token.toUtf8() + "\n");
    const QDateTime served = server.lastServedAt();
    LoopbackClient waiting(port);
    (void)QTest::qWaitFor([&] { return server.connectedPeers() == 1; }, 2000);

    // The waiting connection belongs to the old run, so it has to be closed with no reply, even
    // though the server listens again at once.
    server.start(0, "another-token", [] { return snapshot(); }); // a restart is a stop first
    EXPECT_EQ(waiting.replyAfterClose(), QByteArray());
    EXPECT_TRUE(waiting.closed);
    server.stop();
    EXPECT_FALSE(server.isBroadcasting());
    EXPECT_EQ(server.connectedPeers(), 0);
    EXPECT_EQ(server.boundPort(), 0);
    EXPECT_EQ(server.rejectedRequests(), 1);
    EXPECT_EQ(server.lastServedAt(), served);
}

TEST_F(FleetServerTest, OpenFailuresAndAnEmptyTokenLeaveItStoppedWithAText) {
    // The occupier holds its port on all IPv4 addresses, so the server's attempt to listen on the
    // same port fails. SetUp left a running, advertised server, so this also shows that a failed
    // start leaves neither the old listener nor its advertisement behind.
    QTcpServer occupier;
    ASSERT_TRUE(occupier.listen(QHostAddress::Any, 0));
    server.start(occupier.serverPort(), token, [] { return snapshot(); });
    EXPECT_FALSE(server.isBroadcasting());
    EXPECT_TRUE(server.lastError().startsWith("Could not open the fleet listener: ")) << server.lastError().toStdString();
    EXPECT_TRUE(publisher->offers().isEmpty());

    server.start(0, QString(), [] { return snapshot(); });
    EXPECT_FALSE(server.isBroadcasting());
    EXPECT_EQ(server.lastError(), "Set a pairing token before broadcasting.");
    server.start(0, token, [] { return snapshot(); });
    EXPECT_TRUE(server.isBroadcasting());
    EXPECT_EQ(server.lastError(), QString()); // listening clears it
}

// Hostile clients each get the answer of the request they send, or the cap's close, while a good request
// from another client is answered within a second; afterwards the descriptors are back where they were.
TEST_F(FleetServerTest, HostileClientsDoNotStarveAGoodOne) {
    // One exchange first, so that what Qt sets up once (a helper thread's event descriptor) is in the baseline.
    LoopbackClient(port, "GET " + token.toUtf8() + "\n", QHostAddress("127.0.0.2")).replyAfterClose();
    QTest::qWait(100);
    const int baseline = openDescriptors();
    // A std::list keeps its elements in place as it grows. `dribbler` refers to one of them and
    // the timer writes through it while 500 more are added, which a vector's reallocation would
    // break.
    std::list<LoopbackClient> hostile;
    hostile.emplace_back(port, QByteArray(20000, 'G'));   // an oversized line
    hostile.emplace_back(port, "GET wrong-token\n");
    hostile.emplace_back(port, "GET \xc3\x28\n");         // malformed UTF-8
    // The single "G" is judged as the whole request and refused, so this client is one of the four
    // rejections awaited below. The "E" sent every second comes after that verdict and must not
    // earn another.
    LoopbackClient& dribbler = hostile.emplace_back(port, "G");
    QTimer drip;
    QObject::connect(&drip, &QTimer::timeout, [&] { dribbler.socket.write("E"); });
    drip.start(1000);
    (void)QTest::qWaitFor([&] { return server.rejectedRequests() == 4; }, 2000);
    for (int i = 0; i < 500; ++i) hostile.emplace_back(port); // a flood of idle connections from one source
    QTest::qWait(300);
    EXPECT_LE(server.connectedPeers(), FleetBroadcaster::crowdLimitPerSource);

    // The good client connects from another loopback address than the flood, so the share the
    // flood has used up is not its own.
    LoopbackClient good(port, "GET " + token.toUtf8() + "\n", QHostAddress("127.0.0.2"));
    QElapsedTimer asked;
    asked.start();
    const QByteArray reply = good.replyAfterClose(1000);
    EXPECT_LT(asked.elapsed(), 1000);
    EXPECT_TRUE(decodeFleetSnapshot(reply).has_value());

    const auto allClosed = [&] {
        return std::all_of(hostile.begin(), hostile.end(), [](const LoopbackClient& c) { return c.closed; });
    };
    (void)QTest::qWaitFor(allClosed, FleetBroadcaster::deadlineMillis + 3000);
    drip.stop();
    // There are 504 hostile clients, 4 that sent something and 500 that did not. A reply that is
    // neither a 401 nor empty goes into neither tally, so it would show as a shortfall in one of
    // the sums.
    int answered = 0, cut = 0;
    for (const LoopbackClient& client : hostile) {
        EXPECT_TRUE(client.closed) << client.socket.state();
        if (client.reply == "401\n") ++answered;
        else if (client.reply.isEmpty()) ++cut;
    }
    EXPECT_EQ(answered, 4);
    EXPECT_EQ(cut, 500); // the oldest at once as the flood went on, the last at their deadline
    EXPECT_EQ(server.rejectedRequests(), 4); // the cap's closes and the deadline's are not counted
    EXPECT_EQ(server.connectedPeers(), 0);
    // The clients' own sockets are in this process too, so they must be destroyed before the
    // descriptor count can return to the baseline.
    hostile.clear();
    (void)QTest::qWaitFor([&] { return openDescriptors() <= baseline; }, 3000);
    EXPECT_LE(openDescriptors(), baseline);
}

TEST_F(FleetServerTest, IdleConnectionsHoldingEveryPlaceNeverLockAPairedPeerOut) {
    // 64 silent connections, 8 from each of 8 addresses: every place taken, every source at its share.
    std::list<LoopbackClient> idle;
    for (int source = 1; source <= 8; ++source)
        for (int i = 0; i < 8; ++i) idle.emplace_back(port, QByteArray(), QHostAddress(QStringLiteral("127.0.9.%1").arg(source)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.connectedPeers() == FleetBroadcaster::pendingLimit; }, 3000));
    const QByteArray request = "GET " + token.toUtf8() + "\n";
    // From a ninth address, and from one of the eight, again and again: each is answered.
    for (const char* from : {"127.0.9.100", "127.0.9.3", "127.0.9.101", "127.0.9.8"}) {
        LoopbackClient peer(port, request, QHostAddress(QString::fromLatin1(from)));
        // Each round needs a full answer even though 64 silent connections were waiting when it
        // began. The addresses ending in 3 and 8 already hold their share of eight, so a source at
        // its limit is served too.
        EXPECT_TRUE(decodeFleetSnapshot(peer.replyAfterClose(3000)).has_value()) << from;
        idle.emplace_back(port, QByteArray(), QHostAddress(QString::fromLatin1(from))); // and the place is taken again
    }
    // The four that came past the share were closed at the shorter deadline, unanswered and uncounted.
    const auto cut = [&] { return std::count_if(idle.begin(), idle.end(), [](const LoopbackClient& c) { return c.closed; }); };
    (void)QTest::qWaitFor([&] { return cut() == 4; }, 3000);
    // 64 + 4 = 68 silent connections were opened. The four late ones are closed, which leaves
    // exactly the 64 places taken, and none of those closes counts as a rejection.
    EXPECT_EQ(cut(), 4);
    (void)QTest::qWaitFor([&] { return server.connectedPeers() == FleetBroadcaster::pendingLimit; }, 3000);
    EXPECT_EQ(server.connectedPeers(), FleetBroadcaster::pendingLimit);
    EXPECT_TRUE(std::all_of(idle.begin(), idle.end(), [](const LoopbackClient& c) { return c.reply.isEmpty(); }));
    EXPECT_EQ(server.rejectedRequests(), 0);
}

// 150 clients are more than twice the 64 places for waiting connections. As each sends its request
// at once, none may be dropped for lack of a place.
TEST_F(FleetServerTest, ABurstOfGoodRequestsFromManyAddressesIsAnsweredInFull) {
    const QByteArray request = "GET " + token.toUtf8() + "\n";
    std::list<LoopbackClient> peers;
    for (int i = 1; i <= 150; ++i)
        peers.emplace_back(port, request, QHostAddress(QStringLiteral("127.0.10.%1").arg(i)));
    (void)QTest::qWaitFor(
        [&] { return std::all_of(peers.begin(), peers.end(), [](const LoopbackClient& c) { return c.closed; }); }, 10000);
    // A closed connection alone proves nothing here, since one that was cut off closes too. Only a
    // reply that decodes counts as an answer.
    const auto answered = std::count_if(peers.begin(), peers.end(),
                                        [](const LoopbackClient& c) { return decodeFleetSnapshot(c.reply).has_value(); });
    EXPECT_EQ(answered, 150);
}

TEST_F(FleetServerTest, AtMost64ConnectionsWaitLongWhateverTheirSources) {
    std::list<LoopbackClient> idle;
    for (int source = 0; source < 10; ++source)
        for (int i = 0; i < 8; ++i) idle.emplace_back(port, QByteArray(), QHostAddress(QStringLiteral("127.0.1.%1").arg(source + 1)));
    // Ten sources with eight connections each make 80, and no source goes over its share of eight.
    // The overall limit of 64 is thus what closes the other 16.
    const auto cut = [&] { return std::count_if(idle.begin(), idle.end(), [](const LoopbackClient& c) { return c.closed; }); };
    (void)QTest::qWaitFor([&] { return cut() == 16; }, 3000);
    // The extra wait gives a seventeenth close time to appear, so the next check shows that the
    // count stops at 16 and did not just pass through it.
    QTest::qWait(200);
    EXPECT_EQ(cut(), 16); // past the 64, at the shorter deadline
    EXPECT_EQ(server.connectedPeers(), FleetBroadcaster::pendingLimit);
    server.stop();
    (void)QTest::qWaitFor(
        [&] { return std::all_of(idle.begin(), idle.end(), [](const LoopbackClient& c) { return c.closed; }); }, 3000);
    for (const LoopbackClient& client : idle) {
        EXPECT_TRUE(client.closed);
        EXPECT_EQ(client.reply, QByteArray());
    }
}

// Silent connections from many loopback addresses, each opened again as soon as the server closes it, run
// by a thread of their own: the server's event loop gets no turn of theirs to catch up in.
class Flood {
public:
    Flood(quint16 port, int connections, int addresses) {
        // The thread starts in the constructor's body, when all members are initialised. Started
        // from the initialiser list it could read `stop_` too early, because `worker_` is declared
        // before the two atomics. The arguments are captured by value, as they are gone once the
        // constructor returns.
        worker_ = std::thread([=, this] { run(port, connections, addresses); });
    }
    // The worker looks at the flag at least every 10 ms or so, so the join is short. Without the
    // join, destroying a running std::thread would end the process.
    ~Flood() {
        stop_ = true;
        worker_.join();
    }
    long reopened() const { return reopened_; }

private:
    void run(quint16 port, int connections, int addresses) {
        const int epoll = ::epoll_create1(0);
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_port = htons(port);
        target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        std::vector<int> sockets(static_cast<std::size_t>(connections), -1);
        const auto open = [&](std::size_t slot) {
            // Non-blocking sockets let connect() return before the handshake is done, so one
            // thread can open hundreds without waiting for the server.
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            sockaddr_in from{};
            from.sin_family = AF_INET;
            from.sin_addr.s_addr = htonl((127u << 24) | (40u << 16) | (1u + static_cast<unsigned>(slot) % addresses));
            ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from);
            ::connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target);
            epoll_event event{EPOLLIN | EPOLLRDHUP, {}};
            // The event carries the slot, not the descriptor, so the loop knows which entry to
            // close and reopen. The slot also decides the source address, so a reopened connection
            // comes from the same one.
            event.data.u64 = slot;
            ::epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &event);
            sockets[slot] = fd;
        };
        for (std::size_t slot = 0; slot < sockets.size(); ++slot) open(slot);
        epoll_event events[256];
        while (!stop_) {
            // The 10 ms limit makes the loop come round to `stop_` even when no connection is
            // being closed.
            const int ready = ::epoll_wait(epoll, events, 256, 10);
            for (int i = 0; i < ready; ++i) {
                const auto slot = static_cast<std::size_t>(events[i].data.u64);
                ::close(sockets[slot]); // leaves the epoll set with it
                ++reopened_;
                open(slot);
            }
        }
        for (const int fd : sockets) ::close(fd);
        ::close(epoll);
    }

    std::thread worker_;
    std::atomic<bool> stop_ = false;
    std::atomic<long> reopened_ = 0;
};

// 600 reopened silent connections from 150 addresses: the server's turns stay short, and a paired peer's
// fetches are answered within the peer's own budget.
TEST_F(FleetServerTest, AFloodOfReopenedSilentConnectionsNeitherHoldsTheLoopNorLocksAPeerOut) {
    // More than 600 reopenings means that the server has been closing connections and that the
    // flood keeps replacing them, so the fetches below run under steady pressure.
    Flood flood(port, 600, 150);
    (void)QTest::qWaitFor([&] { return flood.reopened() > 600; }, 3000);
    // The peer's client runs on the server's loop too: each answer needs the loop to have turned.
    for (int fetch = 0; fetch < 5; ++fetch) {
        // The outer optional tells "no callback yet" from "called back without a snapshot", which
        // arrives as false. The wait ends on either, and the check after it demands true.
        std::optional<bool> answered;
        kestrova::fleet::PeerClient::fetch(QHostAddress::LocalHost, port, token, &server,
                                           [&](std::optional<FleetSnapshot> s) { answered = s.has_value(); });
        ASSERT_TRUE(QTest::qWaitFor([&] { return answered.has_value(); }, 5000));
        EXPECT_TRUE(*answered) << "fetch " << fetch;
    }
    EXPECT_GT(flood.reopened(), 600) << "the flood kept coming";
    EXPECT_LE(server.connectedPeers(), FleetBroadcaster::crowdLimit);
}

TEST(FleetIdentity, AnAppSpecificUuidFromTheMachineIdNeverTheIdItself) {
    auto host = std::make_shared<FakeHostInfo>();
    ScopedPort<HostInfo> scoped(host);
    host->id = QByteArray::fromHex("4a1f9c2e7b3d4e5f8a6b7c8d9e0f1a2b");
    host->name = "Workbench";
    const QString identity = FleetBroadcaster::computeHostIdentity();
    // The pattern asks for the shape of a version 4 UUID: the third group starts with 4 and the
    // fourth with 8, 9, A or B.
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$")
                    .match(identity)
                    .hasMatch())
        << identity.toStdString();
    // The dashes go first so that they cannot hide a run of the machine id's digits that crosses
    // two groups.
    EXPECT_FALSE(QString(identity).remove('-').contains("4A1F9C2E", Qt::CaseInsensitive));
    EXPECT_EQ(FleetBroadcaster::computeHostIdentity(), FleetBroadcaster::computeHostIdentity()); // stable
    // Only the last byte changes, from 2b to 2c, and the identity must still come out different.
    host->id = QByteArray::fromHex("4a1f9c2e7b3d4e5f8a6b7c8d9e0f1a2c");
    EXPECT_NE(FleetBroadcaster::computeHostIdentity(), identity);

    // With no machine id the computer name stands in as it is, not as a UUID, and with no name
    // either a fixed text does.
    host->id.reset();
    EXPECT_EQ(FleetBroadcaster::computeHostIdentity(), "Workbench");
    host->name.reset();
    EXPECT_EQ(FleetBroadcaster::computeHostIdentity(), "unknown-computer");
}
