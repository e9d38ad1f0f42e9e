#include "app/InstanceChannel.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <unistd.h>

namespace kestrova::app {

InstanceChannel::InstanceChannel(QObject* parent) : QObject(parent) {}

InstanceChannel::~InstanceChannel() = default;

bool InstanceChannel::claim() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected() && bus.interface()) {
        const auto reply = bus.interface()->registerService(busName, QDBusConnectionInterface::DontQueueService,
                                                            QDBusConnectionInterface::DontAllowReplacement);
        // A bus that refuses the request outright (a policy, a broken daemon) says nothing about another
        // copy: fall back to the local lock rather than exit with nobody running.
        if (reply.isValid()) {
            usesBus_ = true;
            if (reply.value() != QDBusConnectionInterface::ServiceRegistered) return false;
            bus.connect(QString(), objectPath, interfaceName, showDashboardMember, this,
                        SLOT(handleShowDashboardRequest()));
            return true;
        }
    }
    return claimLocal();
}

void InstanceChannel::requestShowDashboard() {
    if (usesBus_) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.send(QDBusMessage::createSignal(objectPath, interfaceName, showDashboardMember));
        // A round trip to the owner: the bus keeps one sender's messages in order, so once the
        // owner answers, the signal has reached it and this copy may exit.
        QDBusMessage ping = QDBusMessage::createMethodCall(busName, QStringLiteral("/"),
                                                           QStringLiteral("org.freedesktop.DBus.Peer"),
                                                           QStringLiteral("Ping"));
        bus.call(ping, QDBus::Block, 2000);
        return;
    }
    QLocalSocket socket;
    socket.connectToServer(localName());
    if (!socket.waitForConnected(1000)) return;
    socket.write("showDashboard\n");
    socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
}

void InstanceChannel::handleShowDashboardRequest() { emit showDashboardRequested(); }

QString InstanceChannel::localName() const {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) folder = QDir::tempPath();
    return folder + QStringLiteral("/kestrova-%1.socket").arg(::getuid());
}

bool InstanceChannel::claimLocal() {
    lock_ = std::make_unique<QLockFile>(localName() + QStringLiteral(".lock"));
    lock_->setStaleLockTime(0);  // never stale by age; a dead owner's lock is taken over
    if (!lock_->tryLock(0)) return false;
    server_ = new QLocalServer(this);
    QLocalServer::removeServer(localName());
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    server_->listen(localName());
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                if (socket->readAll().contains("showDashboard")) emit showDashboardRequested();
            });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    return true;
}

} // namespace kestrova::app
