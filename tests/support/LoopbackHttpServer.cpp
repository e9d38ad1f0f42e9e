/*
 * Answers HTTP requests from inside the thread's event loop. Each socket's bytes gather in its own
 * buffer until a blank line ends the head, which is parsed, recorded and handed to the handler;
 * the reply it returns is written and the connection closed. Since all this happens in signal
 * callbacks, a test must keep the loop running to get an answer.
 */
#include "LoopbackHttpServer.h"

#include <QTcpSocket>
#include <QUrl>
#include <memory>

namespace kestrova::test {
namespace {

QByteArray reasonFor(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 307:
        return "Temporary Redirect";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    default:
        return "Status";
    }
}

// Missing parts come out empty, because value() tolerates short lists. "GET /a%20b?x=1&y HTTP/1.1"
// gives the path "/a b" and the items (x, 1) and (y, empty).
LoopbackHttpServer::Request parseHead(const QByteArray& head) {
    LoopbackHttpServer::Request request;
    request.head = head;
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    const QByteArray target = first.value(1);
    const qsizetype mark = target.indexOf('?');
    request.path = QUrl::fromPercentEncoding(mark < 0 ? target : target.left(mark));
    if (mark >= 0) {
        // Items are split before they are decoded, so an encoded "%26" or "%3D" stays inside its
        // name or value.
        for (const QByteArray& item : target.mid(mark + 1).split('&')) {
            if (item.isEmpty()) continue;
            const qsizetype eq = item.indexOf('=');
            const QByteArray name = eq < 0 ? item : item.left(eq);
            const QByteArray value = eq < 0 ? QByteArray() : item.mid(eq + 1);
            request.query.append({QUrl::fromPercentEncoding(name), QUrl::fromPercentEncoding(value)});
        }
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) continue;
        // A repeated header keeps its last value; the lower-case key is what Request::header()
        // looks up.
        request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    return request;
}

} // namespace

QString LoopbackHttpServer::Request::queryValue(const QString& name) const {
    for (const auto& [n, v] : query)
        if (n == name) return v;
    return {};
}

// Tells "?a", whose value is empty, from a query without "a", which queryValue() alone cannot.
bool LoopbackHttpServer::Request::hasQueryItem(const QString& name) const {
    for (const auto& item : query)
        if (item.first == name) return true;
    return false;
}

LoopbackHttpServer::Reply LoopbackHttpServer::Reply::redirect(int status, const QString& location) {
    Reply reply{status, {}, "text/plain", {}, Mode::answer};
    reply.headers.append({"Location", location.toUtf8()});
    return reply;
}

LoopbackHttpServer::LoopbackHttpServer(Handler handler) : handler_(std::move(handler)) {
    // Port 0 lets the system pick a free one, so test binaries running side by side don't collide.
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, [this] { accept(); });
}

LoopbackHttpServer::LoopbackHttpServer(int status, QByteArray body)
    : LoopbackHttpServer(
          [status, body = std::move(body)](const Request&) { return Reply::json(status, body); }) {}

LoopbackHttpServer::~LoopbackHttpServer() {
    server_.close();
}

QString LoopbackHttpServer::base() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort());
}

void LoopbackHttpServer::accept() {
    // One signal can stand for several waiting connections, so the queue is drained.
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        auto received = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
            received->append(socket->readAll());
            // TCP may deliver the head in pieces; an incomplete one waits for the next readyRead.
            const qsizetype end = received->indexOf("\r\n\r\n");
            if (end < 0) return;
            const Request request = parseHead(received->left(end));
            received->clear();
            // Recorded before the handler runs, so requests() already includes this one there, and
            // unanswered requests count too.
            requests_.append(request);
            const Reply reply = handler_ ? handler_(request) : Reply::json(200, "{}");
            if (reply.mode == Reply::Mode::silent) return;
            QByteArray head =
                "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonFor(reply.status) + "\r\n";
            if (!reply.contentType.isEmpty()) head += "Content-Type: " + reply.contentType + "\r\n";
            // The length is that of the full body even for closeMidBody: a 10-byte body announces
            // 10 and sends 5, so the client sees a truncated reply.
            head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n";
            for (const auto& [name, value] : reply.headers)
                head += name + ": " + value + "\r\n";
            head += "\r\n";
            socket->write(head);
            socket->write(reply.mode == Reply::Mode::closeMidBody ? reply.body.left(reply.body.size() / 2)
                                                                  : reply.body);
            // Closes only once the pending bytes are written.
            socket->disconnectFromHost();
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

} // namespace kestrova::test
