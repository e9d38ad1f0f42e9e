#pragma once

#include "fleet/FleetSnapshot.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <optional>

class QTcpSocket;

namespace kestrova::fleet {

// One request of the fleet protocol against one peer: connect, send "GET " + token + line feed, read
// until the peer closes, decode the record. Every failure (refused token, "500", a malformed, empty or
// oversized reply, a connection that fails or stays silent) is the same missing snapshot.
class PeerClient : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(std::optional<FleetSnapshot>)>;

    static constexpr int deadlineMillis = 3000;
    // A record is under a kilobyte; a peer that streams more is not one of ours.
    static constexpr qsizetype replyLimitBytes = 64 * 1024;

    // Starts one fetch. `done` is called exactly once, on this thread, never from inside fetch() and no
    // later than `deadlineMillis` (or the given budget, for a caller that spent part of it resolving
    // the peer) after it; not at all once `context` is gone.
    static void fetch(const QHostAddress& address, quint16 port, const QString& token, QObject* context, Done done,
                      int budgetMillis = deadlineMillis);

    // The bytes a request for `token` sends.
    static QByteArray request(const QString& token);

private:
    PeerClient(const QString& token, QObject* context, Done done);
    void begin(const QHostAddress& address, quint16 port, int budgetMillis);
    void sendRequest();
    void readReply();
    void handleClosed();
    void finish(std::optional<FleetSnapshot> result);

    QTcpSocket* connection_;
    QTimer deadline_;
    QString token_;
    QPointer<QObject> context_;
    bool hasContext_;
    Done done_;
    QByteArray reply_;
    bool finished_ = false;
};

} // namespace kestrova::fleet
