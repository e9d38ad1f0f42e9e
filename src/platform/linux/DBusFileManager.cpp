#include "platform/linux/DBusFileManager.h"

#include <QDBusMessage>
#include <QStringList>

namespace kestrova::platform::linux_ {

std::optional<QString> DBusFileManager::showItem(const QUrl& fileUrl) {
    return call(QStringLiteral("ShowItems"), fileUrl);
}

std::optional<QString> DBusFileManager::showFolder(const QUrl& folderUrl) {
    return call(QStringLiteral("ShowFolders"), folderUrl);
}

std::optional<QString> DBusFileManager::call(const QString& method, const QUrl& fileUrl) {
    if (!fileUrl.isLocalFile()) return QStringLiteral("Only local files can be shown.");
    if (!bus_.isConnected()) return QStringLiteral("No session bus is running.");
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), method);
    call << QStringList{QString::fromUtf8(fileUrl.toEncoded())} << QString();
    const QDBusMessage reply = bus_.call(call, QDBus::Block, 5000);
    if (reply.type() == QDBusMessage::ErrorMessage) return reply.errorMessage();
    return std::nullopt;
}

} // namespace kestrova::platform::linux_

namespace kestrova::platform {
std::shared_ptr<FileManager> FileManager::makeDefault() {
    return std::make_shared<linux_::DBusFileManager>(QDBusConnection::sessionBus());
}
} // namespace kestrova::platform
