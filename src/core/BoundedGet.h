#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QString>
#include <functional>

class QIODevice;
class QNetworkAccessManager;
class QObject;

namespace kestrova::core {

// Reads what `device` has ready into `into`, never holding more than `maxBytes` plus the one byte that
// shows the limit was passed. False once `into` is over the limit; the caller then stops reading.
bool readBounded(QIODevice& device, QByteArray& into, qint64 maxBytes);

// The end of one bounded GET.
struct BoundedReply {
    enum class Outcome {
        complete,   // the whole body arrived; `status` may be any HTTP status, `error` its Qt code
        tooLarge,   // the declared length or the body passed the size limit; reading stopped there
        timedOut,   // the whole exchange (connect, headers, body) outlasted the deadline
        failed,     // the transport failed: refused, reset, TLS, a silent transfer, a redirect loop
    };
    Outcome outcome = Outcome::failed;
    int status = 0;  // the HTTP status, 0 when no headers arrived
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorString;  // for the three failures, a sentence fragment saying what went wrong
    QByteArray body;  // whole only for `complete`; never longer than the limit

    bool isComplete() const { return outcome == Outcome::complete; }
};

// Sends `request` on `network` and calls `done` exactly once, on this thread, with the body read no
// further than `maxBytes` and the exchange given up after `deadlineMillis` in all. A reply whose
// Content-Length is already over the limit is dropped when its headers arrive. `done` is not called
// once `context` is gone (the request is then abandoned).
void boundedGet(QNetworkAccessManager& network, const QNetworkRequest& request, qint64 maxBytes, int deadlineMillis,
                QObject* context, std::function<void(const BoundedReply&)> done);

} // namespace kestrova::core
