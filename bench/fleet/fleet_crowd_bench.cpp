// The fleet server under a crowd, over loopback, server and clients on one event loop (as in the program).
//   idle-hostile  64 silent connections from 8 addresses (8 each), re-opened whenever the server closes
//                 one, while a paired peer fetches 100 times, one every 100 ms (so the silent ones time
//                 out and come back meanwhile), from a ninth address and then from one of the eight;
//                 prints how many were answered, within 1 s, p50 and max.
//   flood         the same with 32 silent connections from each of the 8 addresses (256 in all).
//   burst         200 good requests at once, each from its own address; prints how many were answered.
#include "BenchFleet.h"
#include "fleet/FleetBroadcaster.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <list>
#include <memory>
#include <vector>

using kestrova::fleet::decodeFleetSnapshot;
using kestrova::fleet::FleetBroadcaster;
using kestrova::fleet::FleetSnapshot;

namespace {

const QString& token = kestrova::bench::fleetToken;

kestrova::fleet::FleetSnapshot record() { return kestrova::bench::smallFleetRecord(); }

// One raw exchange from a given loopback address: connect, send `payload` once connected, read to close.
class Client {
public:
    Client(quint16 port, const QHostAddress& source, QByteArray payload, std::function<void(Client&)> ended)
        : ended_(std::move(ended)) {
        QObject::connect(&socket, &QTcpSocket::connected, [this, payload] {
            if (!payload.isEmpty()) socket.write(payload);
        });
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { reply += socket.readAll(); });
        QObject::connect(&socket, &QTcpSocket::disconnected, [this] { end(); });
        QObject::connect(&socket, &QTcpSocket::errorOccurred,
                         [this](QAbstractSocket::SocketError) { end(); });
        socket.bind(source, 0);
        clock.start();
        socket.connectToHost(QHostAddress::LocalHost, port);
    }
    bool answered() const { return decodeFleetSnapshot(reply).has_value(); }

    QTcpSocket socket;
    QByteArray reply;
    QElapsedTimer clock;
    qint64 tookMs = -1;
    bool done = false;

private:
    void end() {
        if (done) return;
        reply += socket.readAll();
        done = true;
        tookMs = clock.elapsed();
        if (ended_) QTimer::singleShot(0, &socket, [this] { ended_(*this); });
    }
    std::function<void(Client&)> ended_;
};

void wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Hostile {
    quint16 port = 0;
    std::list<std::unique_ptr<Client>> sockets;
    int reopened = 0;
    bool stopping = false;
    void open(const QHostAddress& from) {
        sockets.push_back(std::make_unique<Client>(port, from, QByteArray(), [this, from](Client&) {
            if (stopping) return;
            ++reopened;
            open(from); // keep holding the place
        }));
    }
};

void pairedUnderIdleHostile(quint16 port, const QString& peerAddress, int perAddress) {
    Hostile hostile;
    hostile.port = port;
    for (int source = 1; source <= 8; ++source)
        for (int i = 0; i < perAddress; ++i)
            hostile.open(QHostAddress(QStringLiteral("127.0.9.%1").arg(source)));
    wait(500);
    const QByteArray request = "GET " + token.toUtf8() + "\n";
    std::vector<qint64> took;
    int answered = 0, withinSecond = 0;
    const int fetches = 100;
    for (int n = 0; n < fetches; ++n) {
        QEventLoop loop;
        Client peer(port, QHostAddress(peerAddress), request, [&](Client&) { loop.quit(); });
        QTimer::singleShot(3000, &loop, &QEventLoop::quit); // a peer's own deadline
        loop.exec();
        wait(100);
        if (peer.answered()) {
            ++answered;
            took.push_back(peer.tookMs);
            if (peer.tookMs < 1000) ++withinSecond;
        }
    }
    std::sort(took.begin(), took.end());
    std::printf("%-13s peer from %-12s answered %d/%d, within 1 s %d/%d, p50 %lld ms, max %lld ms "
                "(hostile sockets re-opened %d times)\n",
                perAddress == 8 ? "idle-hostile" : "flood", qPrintable(peerAddress), answered, fetches,
                withinSecond, fetches, took.empty() ? -1LL : static_cast<long long>(took[took.size() / 2]),
                took.empty() ? -1LL : static_cast<long long>(took.back()), hostile.reopened);
    hostile.stopping = true;
    hostile.sockets.clear();
    wait(200);
}

void burst(quint16 port, int count) {
    const QByteArray request = "GET " + token.toUtf8() + "\n";
    std::list<std::unique_ptr<Client>> clients;
    int ended = 0;
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    for (int i = 1; i <= count; ++i)
        clients.push_back(std::make_unique<Client>(port, QHostAddress(QStringLiteral("127.0.10.%1").arg(i)),
                                                   request, [&](Client&) {
                                                       if (++ended == count) loop.quit();
                                                   }));
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    const auto answered =
        std::count_if(clients.begin(), clients.end(), [](const auto& c) { return c->answered(); });
    std::printf(
        "burst         %d simultaneous good requests, one address each: answered %lld/%d in %lld ms\n", count,
        static_cast<long long>(answered), count, static_cast<long long>(clock.elapsed()));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    FleetBroadcaster server;
    server.start(0, token, record);
    if (!server.isBroadcasting()) {
        std::fprintf(stderr, "the fleet server did not start: %s\n", qPrintable(server.lastError()));
        return 1;
    }
    const auto port = static_cast<quint16>(server.boundPort());
    pairedUnderIdleHostile(port, QStringLiteral("127.0.9.200"), 8);
    pairedUnderIdleHostile(port, QStringLiteral("127.0.9.1"), 8);
    pairedUnderIdleHostile(port, QStringLiteral("127.0.9.200"), 32);
    for (int round = 0; round < 3; ++round)
        burst(port, 200);
    return 0;
}
