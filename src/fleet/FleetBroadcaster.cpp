#include "fleet/FleetBroadcaster.h"

#include "core/LifecycleLog.h"
#include "core/Log.h"
#include "platform/Clock.h"
#include "platform/HostInfo.h"
#include "platform/Port.h"
#include "platform/ServicePublisher.h"

#include <QHostAddress>
#include <QMessageAuthenticationCode>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUuid>

#include <sys/ioctl.h>

namespace kestrova::fleet {
using core::lifecycle;

namespace {

// The fixed message that makes the machine id's hash ours alone: peers of other programs that hash the
// same id get unrelated values, and the id itself cannot be recovered.
constexpr QUuid appIdentityMessage{0xcb1007fd, 0x9b81, 0x4b52, 0xa2, 0x66, 0x5a, 0xa0, 0x03, 0x8f, 0x0a, 0x7d};

bool validUtf8(QByteArrayView bytes) {
    qsizetype i = 0;
    const qsizetype n = bytes.size();
    const auto at = [&](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
    while (i < n) {
        const unsigned char c = at(i);
        int extra;
        char32_t point;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1, point = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, point = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, point = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= n) return false; // cut inside a character
        for (int k = 1; k <= extra; ++k) {
            const unsigned char cc = at(i + k);
            if ((cc & 0xC0) != 0x80) return false;
            point = (point << 6) | (cc & 0x3F);
        }
        static constexpr char32_t smallest[] = {0, 0x80, 0x800, 0x10000};
        if (point < smallest[extra] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

bool isTrimmed(QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; }

// DNS-SD instance names are at most 63 bytes of UTF-8; cut on a character boundary.
QString instanceName() {
    QString name = platform::port<platform::HostInfo>().computerName().value_or(QString());
    if (name.isEmpty()) name = QStringLiteral("Computer");
    while (name.toUtf8().size() > 63) {
        name.chop(1);
        if (!name.isEmpty() && name.back().isHighSurrogate()) name.chop(1);
    }
    return name;
}

QString sourceOf(const QTcpSocket* socket) {
    QHostAddress address = socket->peerAddress();
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    if (mapped) address = QHostAddress(v4);
    return address.toString();
}

const QByteArray unauthorized = QByteArrayLiteral("401\n");
const QByteArray serverError = QByteArrayLiteral("500\n");

} // namespace

bool constantTimeEquals(const QString& a, const QString& b) {
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    if (x.size() != y.size() || x.isEmpty()) return false;
    volatile unsigned char difference = 0;
    for (qsizetype i = 0; i < x.size(); ++i) difference = difference | static_cast<unsigned char>(x[i] ^ y[i]);
    return difference == 0;
}

std::optional<QString> presentedToken(QByteArrayView chunk) {
    if (!validUtf8(chunk)) return std::nullopt;
    const QString text = QString::fromUtf8(chunk);
    QStringView line;
    for (const QStringView piece : QStringView(text).split(u'\n', Qt::SkipEmptyParts)) {
        line = piece;
        break;
    }
    while (!line.isEmpty() && isTrimmed(line.front())) line = line.sliced(1);
    while (!line.isEmpty() && isTrimmed(line.back())) line.chop(1);
    if (!line.startsWith(QStringLiteral("GET "))) return std::nullopt;
    return line.sliced(4).toString();
}

FleetBroadcaster::FleetBroadcaster(QObject* parent) : QObject(parent) {
    qCDebug(lifecycle).noquote() << "FleetBroadcaster constructed";
}

FleetBroadcaster::~FleetBroadcaster() {
    for (const Pending& entry : std::as_const(pending_))
        if (entry.socket) entry.socket->abort();
    delete listener_;
}

void FleetBroadcaster::setLastError(const QString& text) {
    if (lastError_ == text) return;
    lastError_ = text;
    emit stateChanged();
}

void FleetBroadcaster::start(quint16 port, const QString& token, SnapshotProvider provider) {
    stop();
    if (token.isEmpty()) {
        setLastError(QStringLiteral("Set a pairing token before broadcasting."));
        return;
    }
    token_ = token;
    provider_ = std::move(provider);
    auto* server = new QTcpServer(this);
    // Room for a burst of connects, so the kernel does not drop a good client's handshake while the
    // connections over the caps are being closed.
    server->setListenBacklogSize(1024);
    // Any: every interface, IPv4 and IPv6 alike.
    if (!server->listen(QHostAddress::Any, port)) {
        const QString reason = server->errorString();
        delete server;
        core::logFleetListenerOpenFailed(port, reason);
        lastError_ = QStringLiteral("Could not open the fleet listener: ") + reason;
        broadcasting_ = false;
        emit stateChanged();
        return;
    }
    listener_ = server;
    // Events of a replaced listener never arrive: it is disconnected and deleted by stop().
    connect(server, &QTcpServer::newConnection, this, &FleetBroadcaster::acceptConnections);
    connect(server, &QTcpServer::acceptError, this, &FleetBroadcaster::handleListenerFailure);
    broadcasting_ = true;
    lastError_.clear();
    boundPort_ = server->serverPort();
    advertise();
    qCDebug(lifecycle).noquote() << "FleetBroadcaster start" << port;
    emit stateChanged();
}

void FleetBroadcaster::advertise() {
    QPointer<FleetBroadcaster> self = this;
    QTcpServer* server = listener_;
    advertisement_ = platform::port<platform::ServicePublisher>().advertise(
        {instanceName(), fleetServiceType, static_cast<quint16>(boundPort_)}, [self, server](const QString& why) {
            // The server still answers at its port; only discovery is lost.
            if (self && self->listener_ == server)
                core::Log::write(core::Log::fleet(), core::Log::Level::error,
                                 QStringLiteral("advertisement failed: ") + why);
        });
}

void FleetBroadcaster::stop() {
    advertisement_.reset();
    if (listener_) {
        listener_->disconnect(this);
        listener_->close();
        listener_->deleteLater();
        listener_ = nullptr;
    }
    for (const Pending& entry : std::as_const(pending_)) {
        if (entry.deadline) entry.deadline->stop();
        if (entry.socket) {
            entry.socket->disconnect(this);
            entry.socket->abort();
            entry.socket->deleteLater();
        }
    }
    pending_.clear();
    pendingBySource_.clear();
    const bool changed = broadcasting_ || connectedPeers_ != 0 || boundPort_ != 0;
    broadcasting_ = false;
    connectedPeers_ = 0;
    boundPort_ = 0;
    qCDebug(lifecycle).noquote() << "FleetBroadcaster stop";
    if (changed) emit stateChanged();
}

void FleetBroadcaster::handleListenerFailure() {
    const QString reason = listener_ ? listener_->errorString() : QString();
    core::logFleetListenerFailed(reason);
    broadcasting_ = false;
    lastError_ = QStringLiteral("Fleet listener failed: ") + reason;
    emit stateChanged();
}

void FleetBroadcaster::acceptConnections() {
    if (!listener_) return;
    while (QTcpSocket* socket = listener_->nextPendingConnection()) acceptConnection(socket);
}

bool FleetBroadcaster::isFull(const QString& source, int total, int perSource) const {
    return pending_.size() >= total || pendingBySource_.value(source) >= perSource;
}

void FleetBroadcaster::makeRoom(const QString& source) {
    // In a burst the connections are accepted before any of their requests is delivered: a request that
    // has arrived is answered now rather than taken for silence.
    const QList<QTcpSocket*> waiting = pending_.keys();
    for (QTcpSocket* socket : waiting) {
        if (!pending_.contains(socket)) continue;
        int unread = 0;
        if (::ioctl(static_cast<int>(socket->socketDescriptor()), FIONREAD, &unread) == 0 && unread > 0)
            socket->waitForReadyRead(0); // delivers readyRead, which answers it
    }
    // Then the oldest silent connection gives way, of this source when it holds its whole share, else of
    // the source that holds the most: a peer sends its request as it connects, so what has waited longest
    // is the least likely to be one, and no few sources can keep every other out.
    while (isFull(source, crowdLimit, crowdLimitPerSource) && !pending_.isEmpty()) {
        QString from = source;
        if (pendingBySource_.value(source) < crowdLimitPerSource) {
            int most = 0;
            for (auto it = pendingBySource_.cbegin(); it != pendingBySource_.cend(); ++it)
                if (it.value() > most) {
                    most = it.value();
                    from = it.key();
                }
        }
        auto oldest = pending_.cend();
        for (auto it = pending_.cbegin(); it != pending_.cend(); ++it)
            if (it->source == from && (oldest == pending_.cend() || it->order < oldest->order)) oldest = it;
        if (oldest == pending_.cend()) break;
        QTcpSocket* socket = oldest.key();
        if (oldest->deadline) oldest->deadline->stop();
        removePending(socket);
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

void FleetBroadcaster::acceptConnection(QTcpSocket* socket) {
    const QString source = sourceOf(socket);
    if (isFull(source, crowdLimit, crowdLimitPerSource)) makeRoom(source);
    if (isFull(source, crowdLimit, crowdLimitPerSource)) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    // Past the usual share a connection still gets in, but must speak at once: silent connections
    // holding the places cannot keep a peer out, and the crowd they leave behind is gone within a second.
    const bool crowded = isFull(source, pendingLimit, pendingLimitPerSource);
    // Qt would otherwise buffer whatever the client sends before the first chunk is handled.
    socket->setReadBufferSize(requestLimitBytes);
    auto* deadline = new QTimer(socket);
    deadline->setSingleShot(true);
    deadline->setTimerType(Qt::PreciseTimer); // a coarse timer may fire 5 % early
    connect(deadline, &QTimer::timeout, this, [this, socket] {
        if (!removePending(socket)) return;
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
        emit stateChanged();
    });
    pending_.insert(socket, {socket, deadline, source, nextOrder_++});
    pendingBySource_[source] += 1;
    connectedPeers_ += 1;

    // One read: the first chunk. A close before any byte is a request without the token.
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
        handleRequest(socket, socket->read(requestLimitBytes));
    });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        if (socket->bytesAvailable() > 0) handleRequest(socket, socket->read(requestLimitBytes));
        else handleRequest(socket, std::nullopt);
    });
    deadline->start(crowded ? crowdDeadlineMillis : deadlineMillis);
    emit stateChanged();
    // Bytes that came with the connection were read before the signals were connected.
    if (socket->bytesAvailable() > 0) handleRequest(socket, socket->read(requestLimitBytes));
    else if (socket->state() != QAbstractSocket::ConnectedState) handleRequest(socket, std::nullopt);
}

std::optional<FleetBroadcaster::Pending> FleetBroadcaster::removePending(QTcpSocket* socket) {
    const auto it = pending_.find(socket);
    if (it == pending_.end()) return std::nullopt;
    Pending entry = *it;
    pending_.erase(it);
    if (int& count = pendingBySource_[entry.source]; --count <= 0) pendingBySource_.remove(entry.source);
    connectedPeers_ = std::max(0, connectedPeers_ - 1);
    return entry;
}

void FleetBroadcaster::handleRequest(QTcpSocket* socket, std::optional<QByteArray> chunk) {
    const std::optional<Pending> entry = removePending(socket);
    if (!entry) return; // already answered, timed out or stopped
    entry->deadline->stop();
    // Nothing after the first chunk is ever read, and a close now only ends the connection.
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    disconnect(socket, &QTcpSocket::disconnected, this, nullptr);

    socket->write(replyFor(chunk));
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    socket->disconnectFromHost();
    if (socket->state() == QAbstractSocket::UnconnectedState) {
        socket->deleteLater();
    } else {
        QTimer::singleShot(flushGraceMillis, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
    }
    emit stateChanged();
}

QByteArray FleetBroadcaster::replyFor(const std::optional<QByteArray>& chunk) {
    const std::optional<QString> presented = chunk ? presentedToken(*chunk) : std::nullopt;
    if (!presented || !constantTimeEquals(*presented, token_)) {
        rejectedRequests_ += 1;
        return unauthorized;
    }
    if (!provider_) return serverError;
    const std::optional<QByteArray> json = encodeFleetSnapshot(provider_());
    if (!json) return serverError;
    lastServedAt_ = platform::port<platform::Clock>().now();
    return *json + '\n';
}

QString FleetBroadcaster::hostIdentity() {
    static const QString identity = computeHostIdentity();
    return identity;
}

QString FleetBroadcaster::computeHostIdentity() {
    platform::HostInfo& host = platform::port<platform::HostInfo>();
    if (const std::optional<QByteArray> id = host.machineId()) {
        QByteArray digest =
            QMessageAuthenticationCode::hash(appIdentityMessage.toRfc4122(), *id, QCryptographicHash::Sha256).left(16);
        // Shaped as a random (version 4) UUID, as machine-id(5) suggests for app-specific ids.
        digest[6] = static_cast<char>((digest[6] & 0x0F) | 0x40);
        digest[8] = static_cast<char>((digest[8] & 0x3F) | 0x80);
        return QUuid::fromRfc4122(digest).toString(QUuid::WithoutBraces).toUpper();
    }
    if (const std::optional<QString> name = host.computerName(); name && !name->isEmpty()) return *name;
    return QStringLiteral("unknown-computer");
}

} // namespace kestrova::fleet
