/*
 * Drives boundedGet against a scripted HTTP server on the loopback address and checks how an
 * exchange ends: complete, too large, timed out or failed. A test fills in the server's head, body
 * and drip, then calls get(), which runs the event loop until the callback has delivered its
 * BoundedReply. Server and client share the test's thread, so nothing moves unless that loop runs.
 * The last test calls boundedGet directly, because it has to destroy the context before the loop
 * runs.
 */
#include "core/BoundedGet.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <optional>

using kestrova::core::boundedGet;
using kestrova::core::BoundedReply;
using Outcome = BoundedReply::Outcome;

namespace {

constexpr qint64 cap = 4096;

// A loopback HTTP server that answers every request with `head`, then `body`, then, when told to, keeps
// writing `drip` every `dripMillis` for as long as the client stays connected.
class ScriptedServer {
public:
    // Status line and headers, each ending in CR LF; the server adds the blank line that closes
    // them.
    QByteArray head;
    QByteArray body;
    QByteArray drip;
    int dripMillis = 1;
    bool closeAfterBody = true;
    qint64 sent = 0;
    bool clientGone = false;

    ScriptedServer() {
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::disconnected, [this] { clientGone = true; });
                QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] {
                    if (!socket->readAll().contains("\r\n\r\n")) return;
                    sent += socket->write(head + "\r\n" + body);
                    // A drip takes precedence: closeAfterBody is looked at only when drip is
                    // empty.
                    if (!drip.isEmpty()) {
                        // The socket owns the timer, so the timer goes with it; the state check in
                        // the handler covers the time between the disconnect and the socket's
                        // destruction.
                        auto* timer = new QTimer(socket);
                        QObject::connect(timer, &QTimer::timeout, socket, [this, socket] {
                            if (socket->state() == QAbstractSocket::ConnectedState) sent += socket->write(drip);
                        });
                        timer->start(dripMillis);
                    } else if (closeAfterBody) {
                        // disconnectFromHost sends what is still buffered before it closes, so a
                        // short body arrives in full.
                        socket->disconnectFromHost();
                    }
                });
            }
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/feed").arg(server.serverPort())); }

    // Declared last and so destroyed first: the sockets are its children, and one still open may
    // emit disconnected on its way down, which writes clientGone.
    QTcpServer server;
};

std::optional<BoundedReply> get(const QUrl& url, int deadlineMillis = 5000) {
    QNetworkAccessManager network;
    QObject context;
    // Stays empty if the callback does not come; the tests then stop at their ASSERT_TRUE(reply).
    std::optional<BoundedReply> result;
    int calls = 0;
    boundedGet(network, QNetworkRequest(url), cap, deadlineMillis, &context, [&](const BoundedReply& reply) {
        ++calls;
        result = reply;
    });
    // The 20 s here must stay above the longest deadline a test passes (15 s), or a late reply
    // would look like a missing one.
    EXPECT_TRUE(QTest::qWaitFor([&] { return calls > 0; }, 20000));
    // Runs the loop a little longer so that a second callback would show up in the count.
    QTest::qWait(20);
    EXPECT_EQ(calls, 1);
    return result;
}

} // namespace

// The limit is inclusive, as a body of exactly 4096 bytes passes. A 404 is also a complete
// exchange: the caller reads the status, not the outcome, to learn of it.
TEST(BoundedGet, NormalReplyPassesWithItsStatus) {
    for (const auto& [status, text] : {std::pair{200, "200 OK"}, std::pair{404, "404 Not Found"}}) {
        ScriptedServer server;
        server.body = QByteArray(cap, 'x');  // exactly at the limit
        server.head = "HTTP/1.1 " + QByteArray(text) + "\r\nContent-Length: " + QByteArray::number(cap) + "\r\n";
        const auto reply = get(server.url());
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->outcome, Outcome::complete) << status;
        EXPECT_EQ(reply->status, status);
        EXPECT_EQ(reply->body, server.body);
    }
}

TEST(BoundedGet, EndlessBodyIsCutOffAtTheLimit) {
    ScriptedServer server;
    server.head = "HTTP/1.1 200 OK\r\nConnection: close\r\n";  // no length: read until the close
    // One write is 65536 bytes, sixteen times the cap.
    server.drip = QByteArray(64 * 1024, 'x');
    const auto reply = get(server.url());
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->outcome, Outcome::tooLarge);
    EXPECT_LE(reply->body.size(), cap);
    EXPECT_FALSE(reply->errorString.isEmpty());
    // The server learns of the disconnect through the event loop, hence the wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.clientGone; }, 5000)) << "the connection stays open";
}

TEST(BoundedGet, DeclaredLengthOverTheLimitIsRefusedOnItsHeaders) {
    ScriptedServer server;
    server.head = "HTTP/1.1 200 OK\r\nContent-Length: 100000000\r\n";
    server.closeAfterBody = false;  // and then nothing: only the headers can tell
    // If the headers were not judged, the silent server would bring timedOut after 15 s instead of
    // tooLarge.
    const auto reply = get(server.url(), 15000);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->outcome, Outcome::tooLarge);
    EXPECT_TRUE(reply->body.isEmpty());
}

TEST(BoundedGet, SlowDripMeetsTheWholeExchangeDeadline) {
    ScriptedServer server;
    // 4000 bytes stay under the cap, so size cannot end this one. At one byte per 20 ms the body
    // would take 80 s, far past the 300 ms deadline.
    server.head = "HTTP/1.1 200 OK\r\nContent-Length: 4000\r\n";
    server.drip = "x";
    server.dripMillis = 20;  // never silent long enough for a transfer time-out
    const auto reply = get(server.url(), 300);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->outcome, Outcome::timedOut);
    EXPECT_TRUE(reply->errorString.contains("300 ms")) << reply->errorString.toStdString();
}

TEST(BoundedGet, LyingContentLengthIsNeitherTrustedNorOverread) {
    {   // declares less than it sends, and sends on past the limit: only the declared bytes are the body
        ScriptedServer server;
        server.head = "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n";
        server.body = "0123456789";
        server.drip = QByteArray(64 * 1024, 'y');
        const auto reply = get(server.url());
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->outcome, Outcome::complete);
        EXPECT_EQ(reply->body, "0123456789");
    }
    {   // declares more than it sends, then closes: a cut-off body
        ScriptedServer server;
        server.head = "HTTP/1.1 200 OK\r\nContent-Length: 500\r\n";
        server.body = "short";
        const auto reply = get(server.url());
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->outcome, Outcome::failed);
        EXPECT_NE(reply->error, QNetworkReply::NoError);
    }
}

TEST(BoundedGet, RefusedConnectionFails) {
    quint16 port = 0;
    {
        // Listening and closing again yields a port number that nothing listens on.
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
        port = closed.serverPort();
    }
    const auto reply = get(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->outcome, Outcome::failed);
    // No HTTP response arrived, so there is no status to report.
    EXPECT_EQ(reply->status, 0);
    EXPECT_EQ(reply->error, QNetworkReply::ConnectionRefusedError);
}

TEST(BoundedGet, GoneContextHearsNothing) {
    ScriptedServer server;
    server.head = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n";
    server.body = "ok";
    QNetworkAccessManager network;
    int calls = 0;
    {
        // The context dies before the event loop has run once, so the reply can arrive only after
        // it is gone. The counter, the manager and the server outlive it.
        QObject context;
        boundedGet(network, QNetworkRequest(server.url()), cap, 5000, &context, [&](const BoundedReply&) { ++calls; });
    }
    QTest::qWait(300);
    EXPECT_EQ(calls, 0);
}
