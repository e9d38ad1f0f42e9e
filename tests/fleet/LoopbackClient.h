#pragma once

// A raw TCP client on 127.0.0.1 driven by the test's event loop, so the server under test keeps running.
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

namespace kestrova::test {

class LoopbackClient {
public:
    // Connects (from `source`, another loopback address, when given) and sends `payload` once connected.
    explicit LoopbackClient(quint16 port, QByteArray payload = {}, const QHostAddress& source = {}) {
        QObject::connect(&socket, &QTcpSocket::connected, [this, payload] {
            connectedAt.start();
            if (!payload.isEmpty()) socket.write(payload);
        });
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { reply += socket.readAll(); });
        QObject::connect(&socket, &QTcpSocket::disconnected, [this] {
            reply += socket.readAll();
            closed = true;
        });
        QObject::connect(&socket, &QTcpSocket::errorOccurred, [this](QAbstractSocket::SocketError e) {
            if (e != QAbstractSocket::RemoteHostClosedError) closed = true;
        });
        if (!source.isNull()) socket.bind(source, 0);
        socket.connectToHost(QHostAddress::LocalHost, port);
    }

    // Waits until the server closed the connection (or the wait ran out) and gives what it sent.
    QByteArray replyAfterClose(int timeoutMillis = 3000) {
        (void)QTest::qWaitFor([this] { return closed; }, timeoutMillis);
        return reply;
    }

    QTcpSocket socket;
    QByteArray reply;
    bool closed = false;
    QElapsedTimer connectedAt;
};

} // namespace kestrova::test
