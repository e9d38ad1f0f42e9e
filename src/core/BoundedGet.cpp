/*
 * Runs one HTTP GET under a size limit and a deadline and reports its end through a single
 * callback. Signal handlers attached to the reply collect the body and may end the exchange early;
 * they share one Exchange record, whose ended flag lets the first ending win. Every ending, early
 * or natural, passes through the finished handler, which settles the outcome, fills in the status
 * and error text, and calls done. The signals and the timer need a running event loop.
 */
#include "core/BoundedGet.h"

#include <QIODevice>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QTimer>
#include <memory>

namespace kestrova::core {

bool readBounded(QIODevice& device, QByteArray& into, qint64 maxBytes) {
    while (into.size() <= maxBytes && device.bytesAvailable() > 0) {
        // Asks for one byte more than the limit allows: with a limit of 10 and 8 bytes held it
        // reads up to 3, and a size of 11 then proves the overrun.
        const QByteArray chunk = device.read(maxBytes + 1 - into.size());
        // An empty read means an error or nothing to give; without the break the loop could spin.
        if (chunk.isEmpty()) break;
        into += chunk;
    }
    return into.size() <= maxBytes;
}

namespace {

// Qt's codes below 200 and from 300 to 399 are the network's and the proxy's; the others carry an
// HTTP status.
bool isTransportError(QNetworkReply::NetworkError error) {
    // A 404 is code 203, so it counts as an HTTP answer, while a refused connection is code 1.
    const int code = static_cast<int>(error);
    return (code > 0 && code < 200) || (code >= 300 && code < 400);
}

struct Exchange {
    BoundedReply result;
    bool ended = false;
};

} // namespace

void boundedGet(QNetworkAccessManager& network, const QNetworkRequest& request, qint64 maxBytes, int deadlineMillis,
                QObject* context, std::function<void(const BoundedReply&)> done) {
    QNetworkReply* reply = network.get(request);
    // The reply keeps no more than one byte past the limit, so a server that keeps sending is not read on.
    reply->setReadBufferSize(maxBytes + 1);
    auto exchange = std::make_shared<Exchange>();
    const QPointer<QObject> guard(context);
    const bool hasContext = context != nullptr;

    auto stop = [reply, exchange](BoundedReply::Outcome outcome) {
        if (exchange->ended) return;
        exchange->result.outcome = outcome;
        // Set before abort(), because the finished handler must see that the outcome is already
        // decided and leave it alone.
        exchange->ended = true;
        reply->abort();  // emits finished, which reports
    };
    // The transfer time-out of a request fires only on silence; a server trickling a byte at a time
    // would hold the exchange for as long as it likes.
    if (context) QObject::connect(context, &QObject::destroyed, reply, [stop] { stop(BoundedReply::Outcome::failed); });
    QTimer::singleShot(std::max(0, deadlineMillis), reply, [reply, stop] {
        if (reply->isRunning()) stop(BoundedReply::Outcome::timedOut);
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, maxBytes, stop] {
        bool known = false;
        const qint64 declared = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && declared > maxBytes) stop(BoundedReply::Outcome::tooLarge);
    });
    QObject::connect(reply, &QIODevice::readyRead, reply, [reply, exchange, maxBytes, stop] {
        if (exchange->ended) return;
        if (!readBounded(*reply, exchange->result.body, maxBytes)) stop(BoundedReply::Outcome::tooLarge);
    });
    QObject::connect(reply, &QNetworkReply::finished, reply,
                     [reply, exchange, maxBytes, deadlineMillis, guard, hasContext, done = std::move(done)] {
        reply->deleteLater();
        BoundedReply& result = exchange->result;
        if (!exchange->ended) {
            exchange->ended = true;
            // Picks up bytes that arrived after the last readyRead, before the outcome is decided.
            if (reply->isOpen() && !readBounded(*reply, result.body, maxBytes))
                result.outcome = BoundedReply::Outcome::tooLarge;
            else if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid() &&
                     !isTransportError(reply->error()))
                result.outcome = BoundedReply::Outcome::complete;
        }
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        result.status = status.isValid() ? status.toInt() : 0;
        result.error = reply->error();
        switch (result.outcome) {
        case BoundedReply::Outcome::complete:
        case BoundedReply::Outcome::failed: result.errorString = reply->errorString(); break;
        case BoundedReply::Outcome::tooLarge:
            // Drops the extra byte that proved the overrun.
            result.body.truncate(maxBytes);
            result.errorString = QStringLiteral("the reply is larger than %1 bytes").arg(maxBytes);
            break;
        case BoundedReply::Outcome::timedOut:
            result.body.truncate(maxBytes);
            result.errorString = QStringLiteral("the reply took longer than %1 ms").arg(deadlineMillis);
            break;
        }
        // A null guard alone cannot tell a destroyed context from one that was never given.
        if (!hasContext || guard) done(result);
    });
}

} // namespace kestrova::core
