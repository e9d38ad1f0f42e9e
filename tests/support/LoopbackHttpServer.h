#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <functional>
#include <utility>

namespace kestrova::test {

// An HTTP/1.1 server on 127.0.0.1 (an ephemeral port) for tests of the program's HTTP clients. It runs in
// the test's own event loop, records every request (method, path, the decoded query items in order, the
// headers) and answers each through a handler: a canned status and body, or a misbehaving server (one
// that never answers, or closes the connection halfway through the body).
class LoopbackHttpServer {
public:
    struct Request {
        QByteArray method;
        QString path;
        QList<std::pair<QString, QString>> query; // percent-decoded; "+" is kept as it is
        QHash<QByteArray, QByteArray> headers;    // names in lower case
        QByteArray head;                          // the request line and headers as received

        QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
        // The value of the first item of that name, or a null string.
        QString queryValue(const QString& name) const;
        bool hasQueryItem(const QString& name) const;
    };

    struct Reply {
        enum class Mode { answer, silent, closeMidBody };
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        QList<std::pair<QByteArray, QByteArray>> headers; // sent after the standard ones
        Mode mode = Mode::answer;

        static Reply json(int status, QByteArray body) {
            return {status, std::move(body), "application/json", {}, Mode::answer};
        }
        static Reply silent() { return {200, {}, {}, {}, Mode::silent}; }
        static Reply redirect(int status, const QString& location);
    };

    using Handler = std::function<Reply(const Request&)>;

    explicit LoopbackHttpServer(Handler handler);
    // Every request gets the same status and body.
    LoopbackHttpServer(int status, QByteArray body);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    quint16 port() const { return server_.serverPort(); }
    // "http://127.0.0.1:<port>"
    QString base() const;
    QString url(const QString& path) const { return base() + path; }

    const QList<Request>& requests() const { return requests_; }
    qsizetype requestCount() const { return requests_.size(); }
    void setHandler(Handler handler) { handler_ = std::move(handler); }

private:
    void accept();

    QTcpServer server_;
    Handler handler_;
    QList<Request> requests_;
};

} // namespace kestrova::test
