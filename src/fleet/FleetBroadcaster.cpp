#include "fleet/FleetBroadcaster.h"

#include "core/LifecycleLog.h"
#include "core/Log.h"
#include "platform/Clock.h"
#include "platform/HostInfo.h"
#include "platform/Port.h"
#include "platform/ServicePublisher.h"

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QMessageAuthenticationCode>
#include <QPointer>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTimer>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <list>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>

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

QString sourceOf(const sockaddr_storage& peer) {
    QHostAddress address(reinterpret_cast<const sockaddr*>(&peer));
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    if (mapped) address = QHostAddress(v4);
    return address.toString();
}

const QByteArray unauthorized = QByteArrayLiteral("401\n");
const QByteArray serverError = QByteArrayLiteral("500\n");

// Errors of accept(2) that leave the listener sound: the connection went before it was taken, or the
// network said no for it alone.
bool passingAcceptError(int error) {
    switch (error) {
    case EINTR: case ECONNABORTED: case EPROTO: case EPERM: case ENETDOWN: case ENOPROTOOPT: case EHOSTDOWN:
    case ENONET: case EHOSTUNREACH: case EOPNOTSUPP: case ENETUNREACH: case ETIMEDOUT:
        return true;
    default:
        return false;
    }
}

// Out of descriptors or kernel memory: the listener rests for this long rather than spin on a queue it
// cannot take from.
bool exhaustionError(int error) { return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM; }
constexpr int exhaustionRestMillis = 200;

} // namespace

// Every accepted connection, by an id that is never reused (a descriptor number is). A waiting one is on
// its deadline's list (the usual or the crowd's, each in accept order, so its front is the next to
// expire and the oldest) and on its source's list; a replying one is on the flushing list.
struct FleetBroadcaster::Connections {
    struct Entry {
        int descriptor = -1;
        QString source;
        qint64 acceptedAt = 0; // on `clock`
        bool crowded = false;
        bool replying = false;
        QByteArray reply;
        qsizetype written = 0;
        qint64 flushUntil = 0;
        bool flushListed = false;
        std::list<quint64>::iterator inDeadline, inSource, inFlushing;
    };

    explicit Connections(int listening) : epoll(::epoll_create1(EPOLL_CLOEXEC)), listenDescriptor(listening) {
        clock.start();
        deadline.setSingleShot(true);
        deadline.setTimerType(Qt::PreciseTimer); // a coarse timer may fire 5 % early
    }
    ~Connections() {
        // The notifiers go before the descriptors they watch.
        ready.reset();
        listening.reset();
        for (auto& [id, entry] : entries) ::close(entry.descriptor);
        if (epoll >= 0) ::close(epoll);
    }
    qint64 now() const { return clock.elapsed(); }
    Entry* find(quint64 id) {
        const auto it = entries.find(id);
        return it == entries.end() ? nullptr : &it->second;
    }
    std::list<quint64>& deadlineList(const Entry& entry) { return entry.crowded ? waitingCrowd : waitingUsual; }
    // The oldest waiting connection: the smaller id of the two lists' fronts.
    std::optional<quint64> oldestWaiting() const {
        if (waitingUsual.empty() && waitingCrowd.empty()) return std::nullopt;
        if (waitingUsual.empty()) return waitingCrowd.front();
        if (waitingCrowd.empty()) return waitingUsual.front();
        return std::min(waitingUsual.front(), waitingCrowd.front());
    }

    int epoll;
    int listenDescriptor;
    QElapsedTimer clock;
    QTimer deadline;
    std::unique_ptr<QSocketNotifier> listening; // the listener's queue has connections
    std::unique_ptr<QSocketNotifier> ready;     // the epoll set has events
    std::unordered_map<quint64, Entry> entries;
    std::list<quint64> waitingUsual, waitingCrowd, flushing;
    QHash<QString, std::list<quint64>> bySource;
    quint64 nextId = 1;
    bool changed = false; // a published figure moved during this turn
};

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
    connections_.reset();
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
    // Room for a burst of connects, so the kernel does not drop a good client's handshake (which it would
    // retry only a second later) while a flood's connections queue ahead of it.
    server->setListenBacklogSize(4096);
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
    // Qt would take every queued connection in one go, a socket object each; the server takes them itself,
    // a batch per turn of the event loop. Events of a replaced listener never arrive: its notifiers go
    // with stop().
    server->pauseAccepting();
    connections_ = std::make_unique<Connections>(static_cast<int>(server->socketDescriptor()));
    connections_->listening =
        std::make_unique<QSocketNotifier>(connections_->listenDescriptor, QSocketNotifier::Read);
    connect(connections_->listening.get(), &QSocketNotifier::activated, this, &FleetBroadcaster::acceptConnections);
    connections_->ready = std::make_unique<QSocketNotifier>(connections_->epoll, QSocketNotifier::Read);
    connect(connections_->ready.get(), &QSocketNotifier::activated, this, &FleetBroadcaster::handleEvents);
    connect(&connections_->deadline, &QTimer::timeout, this, &FleetBroadcaster::expireDeadlines);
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
    // Waiting connections close without replies, replies still being written are cut off.
    connections_.reset();
    if (listener_) {
        listener_->disconnect(this);
        listener_->close();
        listener_->deleteLater();
        listener_ = nullptr;
    }
    const bool changed = broadcasting_ || connectedPeers_ != 0 || boundPort_ != 0;
    broadcasting_ = false;
    connectedPeers_ = 0;
    boundPort_ = 0;
    qCDebug(lifecycle).noquote() << "FleetBroadcaster stop";
    if (changed) emit stateChanged();
}

void FleetBroadcaster::handleListenerFailure(const QString& reason) {
    core::logFleetListenerFailed(reason);
    if (connections_) connections_->listening->setEnabled(false);
    broadcasting_ = false;
    lastError_ = QStringLiteral("Fleet listener failed: ") + reason;
    emit stateChanged();
}

void FleetBroadcaster::acceptConnections() {
    Connections* c = connections_.get();
    for (int taken = 0; c && taken < acceptBatch; ++taken) {
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        const int descriptor = ::accept4(c->listenDescriptor, reinterpret_cast<sockaddr*>(&peer), &length,
                                         SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (descriptor < 0) {
            const int error = errno;
            if (error == EAGAIN || error == EWOULDBLOCK) break;
            if (passingAcceptError(error)) continue;
            if (exhaustionError(error)) {
                c->listening->setEnabled(false);
                QTimer::singleShot(exhaustionRestMillis, c->listening.get(), [n = c->listening.get()] { n->setEnabled(true); });
                break;
            }
            handleListenerFailure(QString::fromLocal8Bit(std::strerror(error)));
            return;
        }
        acceptConnection(descriptor, sourceOf(peer));
    }
    // One notice for the whole batch: every view of the figures re-reads on each.
    if (c && std::exchange(c->changed, false)) emit stateChanged();
}

void FleetBroadcaster::acceptConnection(int descriptor, const QString& source) {
    Connections& c = *connections_;
    makeRoom(source);
    const quint64 id = c.nextId++;
    epoll_event event{};
    event.events = EPOLLIN | EPOLLRDHUP;
    event.data.u64 = id;
    if (::epoll_ctl(c.epoll, EPOLL_CTL_ADD, descriptor, &event) != 0) {
        ::close(descriptor);
        return;
    }
    std::list<quint64>& fromSource = c.bySource[source];
    Connections::Entry entry;
    entry.descriptor = descriptor;
    entry.source = source;
    entry.acceptedAt = c.now();
    // Past the usual share a connection still gets in, but must speak at once: silent connections
    // holding the places cannot keep a peer out, and the crowd they leave behind is gone within a second.
    entry.crowded = connectedPeers_ >= pendingLimit || static_cast<int>(fromSource.size()) >= pendingLimitPerSource;
    std::list<quint64>& deadlines = entry.crowded ? c.waitingCrowd : c.waitingUsual;
    const bool wasEarliest = deadlines.empty();
    entry.inDeadline = deadlines.insert(deadlines.end(), id);
    entry.inSource = fromSource.insert(fromSource.end(), id);
    c.entries.emplace(id, std::move(entry));
    connectedPeers_ += 1;
    c.changed = true;
    if (wasEarliest) armDeadline();
}

void FleetBroadcaster::makeRoom(const QString& source) {
    Connections& c = *connections_;
    for (;;) {
        const auto own = c.bySource.constFind(source);
        if (own != c.bySource.cend() && static_cast<int>(own->size()) >= crowdLimitPerSource) {
            giveWay(own->front());
        } else if (connectedPeers_ >= crowdLimit) {
            giveWay(*c.oldestWaiting());
        } else {
            return;
        }
    }
}

void FleetBroadcaster::giveWay(quint64 id) {
    Connections::Entry* entry = connections_->find(id);
    // A request already here is answered rather than taken for silence.
    int unread = 0;
    if (::ioctl(entry->descriptor, FIONREAD, &unread) == 0 && unread > 0) {
        QByteArray chunk(requestLimitBytes, Qt::Uninitialized);
        const ssize_t got = ::recv(entry->descriptor, chunk.data(), static_cast<size_t>(chunk.size()), 0);
        if (got > 0) {
            chunk.truncate(got);
            handleRequest(id, chunk);
            return;
        }
    }
    removePending(id);
    close(id);
}

void FleetBroadcaster::handleEvents() {
    Connections* c = connections_.get();
    if (!c) return;
    epoll_event events[eventBatch];
    const int count = ::epoll_wait(c->epoll, events, eventBatch, 0);
    for (int i = 0; i < count && connections_; ++i) {
        const quint64 id = events[i].data.u64;
        Connections::Entry* entry = c->find(id);
        if (!entry) continue; // closed earlier in this batch
        if (entry->replying) {
            if (events[i].events & (EPOLLERR | EPOLLHUP)) close(id);
            else flush(id);
            continue;
        }
        // One read: the first chunk. A close (or a failure) before any byte is a request without the token.
        QByteArray chunk(requestLimitBytes, Qt::Uninitialized);
        const ssize_t got = ::recv(entry->descriptor, chunk.data(), static_cast<size_t>(chunk.size()), 0);
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
        if (got > 0) {
            chunk.truncate(got);
            handleRequest(id, chunk);
        } else {
            handleRequest(id, std::nullopt);
        }
    }
    if (connections_ && std::exchange(connections_->changed, false)) emit stateChanged();
}

bool FleetBroadcaster::removePending(quint64 id) {
    Connections& c = *connections_;
    Connections::Entry* entry = c.find(id);
    if (!entry || entry->replying) return false;
    const bool wasEarliest = entry->inDeadline == c.deadlineList(*entry).begin();
    c.deadlineList(*entry).erase(entry->inDeadline);
    const auto source = c.bySource.find(entry->source);
    source->erase(entry->inSource);
    if (source->empty()) c.bySource.erase(source);
    connectedPeers_ = std::max(0, connectedPeers_ - 1);
    c.changed = true;
    if (wasEarliest) armDeadline();
    return true;
}

void FleetBroadcaster::handleRequest(quint64 id, std::optional<QByteArray> chunk) {
    if (!removePending(id)) return; // already answered, timed out or stopped
    Connections& c = *connections_;
    Connections::Entry& entry = *c.find(id);
    // Nothing after the first chunk is ever read: from here on only the reply's room is watched.
    entry.replying = true;
    entry.reply = replyFor(chunk);
    entry.flushUntil = c.now() + flushGraceMillis;
    flush(id);
}

void FleetBroadcaster::flush(quint64 id) {
    Connections& c = *connections_;
    Connections::Entry& entry = *c.find(id);
    while (entry.written < entry.reply.size()) {
        const ssize_t sent = ::send(entry.descriptor, entry.reply.constData() + entry.written,
                                    static_cast<size_t>(entry.reply.size() - entry.written), MSG_NOSIGNAL);
        if (sent > 0) {
            entry.written += sent;
        } else if (sent < 0 && errno == EINTR) {
            continue;
        } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The rest when the peer makes room, for at most the grace.
            if (!entry.flushListed) {
                epoll_event event{};
                event.events = EPOLLOUT;
                event.data.u64 = id;
                ::epoll_ctl(c.epoll, EPOLL_CTL_MOD, entry.descriptor, &event);
                const bool wasEmpty = c.flushing.empty();
                entry.inFlushing = c.flushing.insert(c.flushing.end(), id);
                entry.flushListed = true;
                if (wasEmpty) armDeadline();
            }
            return;
        } else {
            break; // the peer went: the connection is closed all the same
        }
    }
    close(id);
}

void FleetBroadcaster::close(quint64 id) {
    Connections& c = *connections_;
    const auto it = c.entries.find(id);
    if (it == c.entries.end()) return;
    if (it->second.flushListed) c.flushing.erase(it->second.inFlushing);
    // Closing drops it from the epoll set too.
    ::close(it->second.descriptor);
    c.entries.erase(it);
}

void FleetBroadcaster::expireDeadlines() {
    Connections* c = connections_.get();
    if (!c) return;
    const qint64 now = c->now();
    const auto expire = [&](std::list<quint64>& list, qint64 after) {
        while (!list.empty() && c->find(list.front())->acceptedAt + after <= now) {
            // Closed without a reply, and not counted as rejected.
            const quint64 id = list.front();
            removePending(id);
            close(id);
        }
    };
    expire(c->waitingUsual, deadlineMillis);
    expire(c->waitingCrowd, crowdDeadlineMillis);
    while (!c->flushing.empty() && c->find(c->flushing.front())->flushUntil <= now) close(c->flushing.front());
    armDeadline();
    if (std::exchange(c->changed, false)) emit stateChanged();
}

void FleetBroadcaster::armDeadline() {
    Connections& c = *connections_;
    std::optional<qint64> next;
    const auto consider = [&](qint64 at) { next = next ? std::min(*next, at) : at; };
    if (!c.waitingUsual.empty()) consider(c.find(c.waitingUsual.front())->acceptedAt + deadlineMillis);
    if (!c.waitingCrowd.empty()) consider(c.find(c.waitingCrowd.front())->acceptedAt + crowdDeadlineMillis);
    if (!c.flushing.empty()) consider(c.find(c.flushing.front())->flushUntil);
    if (!next) {
        c.deadline.stop();
        return;
    }
    c.deadline.start(static_cast<int>(std::max<qint64>(0, *next - c.now())));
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
