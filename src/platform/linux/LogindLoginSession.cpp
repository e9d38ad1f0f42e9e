/*
 * Asks logind over D-Bus for the process id of a session's leader. leaderPid() gets an object path
 * from sessionPath(), reads the Leader property of that object and keeps a valid answer in
 * leader_. The D-Bus calls block, each for up to kTimeoutMs. A failure at either step gives an
 * empty result that is not kept, so the next call asks again.
 */
#include "platform/linux/LogindLoginSession.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace kestrova::platform {
namespace linux_ {
namespace {

const QString kLogin1 = QStringLiteral("org.freedesktop.login1");
// A quit waits for this answer on the main thread; a login manager that takes longer is not there.
constexpr int kTimeoutMs = 1000;

} // namespace

LogindLoginSession::LogindLoginSession(QDBusConnection bus, QString sessionId)
    : bus_(std::move(bus)), sessionId_(std::move(sessionId)) {}

std::optional<QString> LogindLoginSession::sessionPath() {
    if (sessionId_.isEmpty()) return QStringLiteral("/org/freedesktop/login1/session/auto");
    QDBusMessage call =
        QDBusMessage::createMethodCall(kLogin1, QStringLiteral("/org/freedesktop/login1"),
                                       kLogin1 + QStringLiteral(".Manager"), QStringLiteral("GetSession"));
    call << sessionId_;
    const QDBusMessage reply = bus_.call(call, QDBus::Block, kTimeoutMs);
    // A time-out or a D-Bus error also comes back as a message, but of another type than
    // ReplyMessage.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
    const QString path = reply.arguments().first().value<QDBusObjectPath>().path();
    if (path.isEmpty()) return std::nullopt;
    return path;
}

std::optional<qint32> LogindLoginSession::leaderPid() {
    // A known leader is returned without using the bus, even after a disconnect.
    if (leader_ || !bus_.isConnected()) return leader_;
    const auto path = sessionPath();
    if (!path) return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(
        kLogin1, *path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << kLogin1 + QStringLiteral(".Session") << QStringLiteral("Leader");
    const QDBusMessage reply = bus_.call(call, QDBus::Block, kTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
    bool ok = false;
    const uint pid = reply.arguments().first().value<QDBusVariant>().variant().toUInt(&ok);
    // The property is unsigned, so 0 and values too large for qint32 are dropped and leader_ stays
    // empty.
    if (ok && pid > 0 && pid <= 0x7fffffffu) leader_ = qint32(pid);
    return leader_;
}

} // namespace linux_

std::shared_ptr<LoginSession> LoginSession::makeDefault() {
    return std::make_shared<linux_::LogindLoginSession>(QDBusConnection::systemBus(),
                                                        qEnvironmentVariable("XDG_SESSION_ID"));
}

} // namespace kestrova::platform
