#pragma once

#include "fleet/FleetSnapshot.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QTcpServer;

namespace kestrova::platform {
class ServiceAdvertisement;
}

namespace kestrova::fleet {

// The DNS-SD service type of the fleet.
inline const QString fleetServiceType = QStringLiteral("_kestrova._tcp");

// Both strings' UTF-8 bytes, compared over their full length with no early exit; unequal lengths and two
// empty strings are unequal (only the length can leak, and generated tokens all have one length).
bool constantTimeEquals(const QString& a, const QString& b);

// The token a request presents: the first chunk's first non-empty line, decoded as UTF-8 (invalid bytes
// give nothing), trimmed of tabs and space separators (not of carriage returns), after exactly "GET ".
// Nothing when the line does not start so.
std::optional<QString> presentedToken(QByteArrayView chunk);

// The server that hands this computer's snapshot to paired peers: on every interface, one request per
// connection ("GET " + token + line feed), answered with the JSON record and a line feed, "500" or
// "401", then closed. Advertised by DNS-SD under the computer's name while it listens.
class FleetBroadcaster : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application's services own the fleet server")
    Q_PROPERTY(bool isBroadcasting READ isBroadcasting NOTIFY stateChanged)
    Q_PROPERTY(int connectedPeers READ connectedPeers NOTIFY stateChanged)
    Q_PROPERTY(QDateTime lastServedAt READ lastServedAt NOTIFY stateChanged)
    Q_PROPERTY(int rejectedRequests READ rejectedRequests NOTIFY stateChanged)
    Q_PROPERTY(QString lastError READ lastError WRITE setLastError NOTIFY stateChanged)
    Q_PROPERTY(int boundPort READ boundPort NOTIFY stateChanged)
public:
    using SnapshotProvider = std::function<FleetSnapshot()>;

    static constexpr int requestLimitBytes = 4096;
    static constexpr int deadlineMillis = 5000;
    // A peer that does not read its reply is cut off this long after the reply was written.
    static constexpr int flushGraceMillis = 2000;
    // The usual share of connections waiting for their request, in all and from one source address.
    // Past it a connection still gets in, with the shorter deadline below: a peer sends its request as it
    // connects, so idle connections holding the places never keep a paired peer out.
    static constexpr int pendingLimit = 64;
    static constexpr int pendingLimitPerSource = 8;
    static constexpr int crowdDeadlineMillis = 500;
    // Never more wait than this, so no client can use up the program's descriptors. A new connection
    // that finds these full is let in, and the oldest waiting connection (of its own source, when that
    // source holds its whole share) gives way: answered if its request has arrived, else closed unread
    // and uncounted. What has waited longest is the least likely to be a peer, which sends as it connects.
    static constexpr int crowdLimit = 256;
    static constexpr int crowdLimitPerSource = 32;
    // The most work one turn of the event loop does: connections taken from the kernel's queue, and
    // connections read or written. The rest waits for the next turn, so a flood never holds the loop.
    static constexpr int acceptBatch = 32;
    static constexpr int eventBatch = 64;

    explicit FleetBroadcaster(QObject* parent = nullptr);
    ~FleetBroadcaster() override;

    // Replaces any previous run. Port 0 means any free port (boundPort tells which).
    void start(quint16 port, const QString& token, SnapshotProvider provider);
    void stop();

    bool isBroadcasting() const { return broadcasting_; }
    int connectedPeers() const { return connectedPeers_; }
    QDateTime lastServedAt() const { return lastServedAt_; } // invalid while none was served
    int rejectedRequests() const { return rejectedRequests_; }
    QString lastError() const { return lastError_; }         // empty when absent
    void setLastError(const QString& text);
    int boundPort() const { return boundPort_; }              // 0 while not listening

    // This computer's identity for its peers, computed once per process (see computeHostIdentity).
    static QString hostIdentity();
    // An app-specific UUID derived from the machine id (HMAC-SHA256 keyed by it), never the id itself;
    // else the computer's name; else "unknown-computer".
    static QString computeHostIdentity();

signals:
    void stateChanged();

private:
    struct Connections;

    void acceptConnections();
    void acceptConnection(int descriptor, const QString& source);
    void makeRoom(const QString& source);
    void giveWay(quint64 id);
    void handleEvents();
    void handleRequest(quint64 id, std::optional<QByteArray> chunk);
    bool removePending(quint64 id);
    void flush(quint64 id);
    void close(quint64 id);
    void expireDeadlines();
    void armDeadline();
    void handleListenerFailure(const QString& reason);
    QByteArray replyFor(const std::optional<QByteArray>& chunk);
    void advertise();

    bool broadcasting_ = false;
    int connectedPeers_ = 0;
    QDateTime lastServedAt_;
    int rejectedRequests_ = 0;
    QString lastError_;
    int boundPort_ = 0;

    QTcpServer* listener_ = nullptr;
    std::unique_ptr<platform::ServiceAdvertisement> advertisement_;
    SnapshotProvider provider_;
    QString token_;
    // The accepted connections as plain descriptors in one epoll set: no per-connection notifier or
    // timer, so taking one in and letting one go cost a few system calls.
    std::unique_ptr<Connections> connections_;
};

} // namespace kestrova::fleet
