#include "fleet/PeerClient.h"

#include "core/BoundedGet.h"

#include <QTcpSocket>

namespace kestrova::fleet {

QByteArray PeerClient::request(const QString& token) { return QByteArrayLiteral("GET ") + token.toUtf8() + '\n'; }

void PeerClient::fetch(const QHostAddress& address, quint16 port, const QString& token, QObject* context, Done done,
                       int budgetMillis) {
    auto* client = new PeerClient(token, context, std::move(done));
    client->begin(address, port, budgetMillis);
}

PeerClient::PeerClient(const QString& token, QObject* context, Done done)
    : connection_(new QTcpSocket(this)), token_(token), context_(context), hasContext_(context != nullptr), done_(std::move(done)) {
    deadline_.setSingleShot(true);
    deadline_.setTimerType(Qt::PreciseTimer);
}

void PeerClient::begin(const QHostAddress& address, quint16 port, int budgetMillis) {
    connect(&deadline_, &QTimer::timeout, this, [this] { finish(std::nullopt); });
    connect(connection_, &QTcpSocket::connected, this, &PeerClient::sendRequest);
    connect(connection_, &QTcpSocket::readyRead, this, &PeerClient::readReply);
    connect(connection_, &QTcpSocket::disconnected, this, &PeerClient::handleClosed);
    connect(connection_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // The peer's close after its reply is the end of the reply, handled on `disconnected`.
        if (error != QAbstractSocket::RemoteHostClosedError) finish(std::nullopt);
    });
    // The socket holds no more than one byte past the limit, so a peer that streams on is not read on.
    connection_->setReadBufferSize(replyLimitBytes + 1);
    deadline_.start(std::max(0, budgetMillis));
    connection_->connectToHost(address, port);
}

void PeerClient::sendRequest() { connection_->write(request(token_)); }

void PeerClient::readReply() {
    if (finished_) return;
    if (!core::readBounded(*connection_, reply_, replyLimitBytes)) finish(std::nullopt);
}

void PeerClient::handleClosed() {
    readReply();
    if (finished_) return;
    finish(reply_.isEmpty() ? std::nullopt : decodeFleetSnapshot(reply_));
}

void PeerClient::finish(std::optional<FleetSnapshot> result) {
    if (finished_) return;
    finished_ = true;
    deadline_.stop();
    connection_->disconnect(this);
    connection_->abort();
    // Queued, so the caller never hears back from inside fetch() or from one of the socket's own signals.
    QMetaObject::invokeMethod(
        this,
        [this, result = std::move(result)]() mutable {
            if (!hasContext_ || context_) done_(std::move(result));
            deleteLater();
        },
        Qt::QueuedConnection);
}

} // namespace kestrova::fleet
