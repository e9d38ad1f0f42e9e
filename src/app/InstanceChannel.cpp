#include "app/InstanceChannel.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrova::app {

namespace {

bool isPrivateFolderOf(const FolderFacts& f, unsigned uid) {
    return f.exists && f.isDirectory && f.ownerUid == uid && (f.mode & 077) == 0;
}

FolderFacts lstatFacts(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return {};
    return {true, S_ISDIR(st.st_mode), unsigned(st.st_uid), unsigned(st.st_mode & 07777)};
}

} // namespace

QString instanceLockFolder(const QString& runtimeDir, const QString& cacheHome, unsigned uid,
                           const std::function<FolderFacts(const QString&)>& facts) {
    if (!runtimeDir.isEmpty() && QDir::isAbsolutePath(runtimeDir) && isPrivateFolderOf(facts(runtimeDir), uid))
        return runtimeDir;
    if (cacheHome.isEmpty() || !QDir::isAbsolutePath(cacheHome)) return {};
    const QString own = cacheHome + QStringLiteral("/com.vond.Kestrova/instance");
    return isPrivateFolderOf(facts(own), uid) ? own : QString();
}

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
    const QString name = localName();
    if (name.isEmpty()) return;
    socket.connectToServer(name);
    if (!socket.waitForConnected(1000)) return;
    socket.write("showDashboard\n");
    socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
}

void InstanceChannel::handleShowDashboardRequest() { emit showDashboardRequested(); }

QString InstanceChannel::localName() const {
    // Qt's runtime location falls back to a folder under /tmp, which another user can create first.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty() || !QDir::isAbsolutePath(cache)) cache = QDir::homePath() + QStringLiteral("/.cache");
    // Our own folder is made private before it is checked; a folder someone else made stays theirs.
    const QString own = cache + QStringLiteral("/com.vond.Kestrova/instance");
    const bool runtimeUsable =
        !runtime.isEmpty() && QDir::isAbsolutePath(runtime) && isPrivateFolderOf(lstatFacts(runtime), ::getuid());
    if (!runtimeUsable && QDir().mkpath(own)) ::chmod(QFile::encodeName(own).constData(), 0700);
    const QString folder = instanceLockFolder(runtime, cache, ::getuid(), lstatFacts);
    if (folder.isEmpty()) return {};
    return folder + QStringLiteral("/kestrova-%1.socket").arg(::getuid());
}

bool InstanceChannel::claimLocal() {
    const QString name = localName();
    // Nowhere private to keep a lock: run, rather than let someone else's file stop the program.
    if (name.isEmpty()) return true;
    const QString lockPath = name + QStringLiteral(".lock");
    if (const FolderFacts f = lstatFacts(lockPath); f.exists && (f.isDirectory || f.ownerUid != ::getuid()))
        return true; // a lock this user does not own is no other copy of ours
    lock_ = std::make_unique<QLockFile>(lockPath);
    lock_->setStaleLockTime(0);  // never stale by age; a dead owner's lock is taken over
    if (!lock_->tryLock(0)) return false;
    server_ = new QLocalServer(this);
    QLocalServer::removeServer(name);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    server_->listen(name);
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
