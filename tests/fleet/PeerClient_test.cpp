/*
 * Drives PeerClient::fetch over real loopback sockets and checks that a fetch ends in one
 * callback, carrying a snapshot or nothing, or in none once its context is gone. The other side is
 * a FleetBroadcaster, a ScriptedPeer with a chosen reply, or a bare QTcpServer. Client and
 * scripted peers share the test thread's event loop, so nothing moves unless a test waits through
 * qWaitFor or qWait; blocking the thread would stall both. The fetch helper returns the call
 * count, the result and the time taken, which tells an end by reply from an end by deadline.
 */
#include "fleet/PeerClient.h"

#include "fleet/FleetBroadcaster.h"
#include "platform/Port.h"
#include "platform/fake/FakeHostInfo.h"
#include "platform/fake/FakeServicePublisher.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

using kestrova::fleet::encodeFleetSnapshot;
using kestrova::fleet::FleetBroadcaster;
using kestrova::fleet::FleetSnapshot;
using kestrova::fleet::PeerClient;
using kestrova::platform::HostInfo;
using kestrova::platform::ScopedPort;
using kestrova::platform::ServicePublisher;
using kestrova::platform::fake::FakeHostInfo;
using kestrova::platform::fake::FakeServicePublisher;

namespace {

FleetSnapshot snapshot(const QString& name = "peer") {
    FleetSnapshot s;
    s.machineID = "PEER-ID";
    s.name = name;
    // 16 GiB does not fit in 32 bits, so a size narrowed on the way would come back as 0.
    s.memoryTotalBytes = 1ULL << 34;
    s.capturedAt = QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC);
    return s;
}

// A scripted peer: after each request it answers `reply` once `delayMillis` have passed and closes, or
// stays silent when told to.
class ScriptedPeer {
public:
    QByteArray reply;
    int delayMillis = 0;
    bool silent = false;
    QByteArray lastRequest;

    ScriptedPeer() {
        // Port 0 lets the system pick a free port, which port() reports afterwards.
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] {
                    lastRequest += socket->readAll();
                    // TCP may deliver the request in pieces, so the answer waits until the
                    // collected bytes end in a line feed. The bytes are never cleared, so a peer
                    // is meant for a single fetch.
                    if (silent || !lastRequest.endsWith('\n')) return;
                    // The socket is the timer's context, so a pending answer is dropped if the
                    // socket is destroyed first.
                    QTimer::singleShot(delayMillis, socket, [this, socket] {
                        socket->write(reply);
                        // Qt sends what is still buffered before it closes, so the reply goes out
                        // whole.
                        socket->disconnectFromHost();
                    });
                });
            }
        });
    }
    quint16 port() const { return server.serverPort(); }

    // Declared last and so destroyed first: it takes its child sockets and their handlers with it
    // while the reply and request buffers still exist.
    QTcpServer server;
};

// One fetch, waited for; how many times it answered and with what.
struct Outcome {
    int calls = 0;
    std::optional<FleetSnapshot> snapshot;
    // Taken inside the callback, so the helper's extra waiting afterwards is not counted.
    qint64 elapsed = 0;
};

Outcome fetch(quint16 port, const QString& token, int waitMillis = 4000) {
    Outcome outcome;
    QElapsedTimer clock;
    clock.start();
    // Declared after outcome and so destroyed before it. PeerClient does not call back once the
    // context is gone, which keeps a late answer from writing to locals that no longer exist.
    QObject context;
    PeerClient::fetch(QHostAddress::LocalHost, port, token, &context, [&](std::optional<FleetSnapshot> s) {
        ++outcome.calls;
        outcome.snapshot = std::move(s);
        outcome.elapsed = clock.elapsed();
    });
    EXPECT_EQ(outcome.calls, 0); // never from inside fetch()
    (void)QTest::qWaitFor([&] { return outcome.calls > 0; }, waitMillis);
    // Gives a wrongly repeated callback time to show up in calls.
    QTest::qWait(50);
    return outcome;
}

} // namespace

TEST(PeerClient, FetchesARealServersSnapshotOnLoopbackAndAWrongTokenGetsNothing) {
    auto host = std::make_shared<FakeHostInfo>();
    // Both ports are declared before the server, so the fakes are set before it starts and outlive
    // it.
    ScopedPort<HostInfo> scopedHost(host);
    ScopedPort<ServicePublisher> scopedPublisher(std::make_shared<FakeServicePublisher>());
    FleetBroadcaster server;
    server.start(0, "shared-token", [] { return snapshot("workbench"); });
    // The server was started on port 0, so the real number is known only after start.
    const auto port = static_cast<quint16>(server.boundPort());

    const Outcome good = fetch(port, "shared-token");
    EXPECT_EQ(good.calls, 1);
    ASSERT_TRUE(good.snapshot);
    EXPECT_EQ(good.snapshot->name, "workbench");
    EXPECT_EQ(good.snapshot->memoryTotalBytes, 1ULL << 34);

    const Outcome wrong = fetch(port, "other-token");
    EXPECT_EQ(wrong.calls, 1);
    EXPECT_FALSE(wrong.snapshot);
    EXPECT_LT(wrong.elapsed, 1000); // the refusal ends it, not the deadline
    // Counts the wrong token alone; the successful fetch before it adds nothing.
    EXPECT_EQ(server.rejectedRequests(), 1);
}

TEST(PeerClient, TheRequestIsGetTheTokensUtf8AndALineFeed) {
    EXPECT_EQ(PeerClient::request("abc"), "GET abc\n");
    // Four bytes for "GET ", 32 for the token and one for the line feed make 37. The next check
    // shows that a non-ASCII letter takes more than one byte.
    EXPECT_EQ(PeerClient::request(QString(32, 'a')).size(), 37);
    EXPECT_EQ(PeerClient::request("clé"), "GET cl\xc3\xa9\n");
    ScriptedPeer peer;
    peer.reply = "401\n";
    fetch(peer.port(), "clé");
    EXPECT_EQ(peer.lastRequest, "GET cl\xc3\xa9\n");
}

TEST(PeerClient, EveryOtherReplyIsNothing) {
    const QByteArray record = *encodeFleetSnapshot(snapshot());
    QByteArray withExtra = record;
    // Position 1 is just behind the opening brace, so the new key becomes the first member of the
    // JSON object and its trailing comma joins it to the rest.
    withExtra.insert(1, "\"addedLater\":true,");
    struct Case {
        const char* name;
        QByteArray reply;
        bool snapshot;
    };
    // The last two rows bracket the limit. A 300-byte record padded with limit - 300 spaces is
    // exactly at the limit and accepted; one more space makes it nothing. That accepted row also
    // shows that a record needs no line feed when the peer closes.
    const Case cases[] = {
        {"record", record + "\n", true},
        {"record with an unknown key", withExtra + "\n", true},
        {"401", "401\n", false},
        {"500", "500\n", false},
        {"closed without data", "", false},
        {"cut short", record.left(record.size() / 2), false},
        {"just over 64 KiB", record + QByteArray(PeerClient::replyLimitBytes - record.size() + 1, ' '), false},
        {"padded to exactly 64 KiB", record + QByteArray(PeerClient::replyLimitBytes - record.size(), ' '), true},
    };
    for (const Case& c : cases) {
        ScriptedPeer peer;
        peer.reply = c.reply;
        const Outcome outcome = fetch(peer.port(), "t");
        EXPECT_EQ(outcome.calls, 1) << c.name;
        EXPECT_EQ(outcome.snapshot.has_value(), c.snapshot) << c.name;
        EXPECT_LT(outcome.elapsed, PeerClient::deadlineMillis - 500) << c.name << ": ended on the reply, not the deadline";
    }
}

// A peer that never stops sending is dropped once it passes the limit, not read on until the deadline.
TEST(PeerClient, AnEndlessReplyIsCutOffAtTheLimit) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    bool dropped = false;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket* socket = server.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::disconnected, [&] { dropped = true; });
        // Parented to the socket, so the timer ends with it.
        auto* timer = new QTimer(socket);
        QObject::connect(timer, &QTimer::timeout, socket, [socket] {
            // The timer can tick after the client has hung up, hence the state check. Four blocks
            // make exactly 64 KiB and the fifth exceeds it, so the limit is reached long before
            // the deadline.
            if (socket->state() == QAbstractSocket::ConnectedState) socket->write(QByteArray(16 * 1024, ' '));
        });
        timer->start(1);
    });
    const Outcome outcome = fetch(server.serverPort(), "t");
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_FALSE(outcome.snapshot);
    EXPECT_LT(outcome.elapsed, PeerClient::deadlineMillis);
    // The server side notices the disconnect only when the loop runs on, possibly after the
    // client's callback.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dropped; }, 2000));
}

TEST(PeerClient, ASilentPeerOrAClosedPortEndsOnceAndOnTime) {
    ScriptedPeer silent;
    silent.silent = true;
    // The wait has to outlast the deadline; otherwise the helper would return with calls still 0.
    const Outcome waited = fetch(silent.port(), "t", 5000);
    EXPECT_EQ(waited.calls, 1);
    EXPECT_FALSE(waited.snapshot);
    // Qt's coarse timers may fire slightly early, which the 50 ms allow for.
    EXPECT_GE(waited.elapsed, PeerClient::deadlineMillis - 50);
    EXPECT_LT(waited.elapsed, PeerClient::deadlineMillis + 1500);

    quint16 closedPort;
    {
        // The probe obtains a free port and releases it at the end of this scope, so the
        // connection below finds no listener and is refused.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        closedPort = probe.serverPort();
    }
    const Outcome refused = fetch(closedPort, "t");
    EXPECT_EQ(refused.calls, 1);
    EXPECT_FALSE(refused.snapshot);
    EXPECT_LT(refused.elapsed, PeerClient::deadlineMillis - 500);
}

// Replies landing around the deadline: whichever comes first, the caller hears exactly once, and the
// deadline that fires after a finished fetch does nothing.
TEST(PeerClient, AReplyRacingTheDeadlineCompletesOnce) {
    // Just before, on and just after the deadline. Either result is acceptable in such a race, so
    // only the number of calls is checked.
    for (int delay : {PeerClient::deadlineMillis - 20, PeerClient::deadlineMillis, PeerClient::deadlineMillis + 10}) {
        ScriptedPeer peer;
        peer.reply = *encodeFleetSnapshot(snapshot()) + "\n";
        peer.delayMillis = delay;
        int calls = 0;
        QObject context;
        PeerClient::fetch(QHostAddress::LocalHost, peer.port(), "t", &context,
                          [&](const std::optional<FleetSnapshot>&) { ++calls; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return calls > 0; }, PeerClient::deadlineMillis + 5000)) << delay;
        QTest::qWait(600); // a second call would come within this
        EXPECT_EQ(calls, 1) << delay;
    }
}

TEST(PeerClient, AGoneCallerIsNotCalled) {
    ScriptedPeer peer;
    peer.reply = "401\n";
    int calls = 0;
    // Held by pointer so that it can be destroyed while the fetch is under way.
    auto context = std::make_unique<QObject>();
    PeerClient::fetch(QHostAddress::LocalHost, peer.port(), "t", context.get(),
                      [&](const std::optional<FleetSnapshot>&) { ++calls; });
    // The event loop has not run since fetch began, so no answer can have been delivered before
    // the context goes.
    context.reset();
    QTest::qWait(500);
    EXPECT_EQ(calls, 0);
}
