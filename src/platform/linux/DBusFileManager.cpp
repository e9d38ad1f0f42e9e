// GIO first: its headers use the word `signals`, which Qt defines as a macro.
#include <gio/gio.h>

#include "platform/linux/DBusFileManager.h"
#include "platform/NativePath.h"

#include <QDBusMessage>
#include <QDir>
#include <QStandardPaths>
#include <QStringList>

namespace kestrova::platform::linux_ {
namespace {

// The URI of a local file: a path holding bytes that are not UTF-8 (as NativePath carries them) is
// percent-encoded byte for byte, so the file manager is given that very file.
QByteArray encodedUri(const QUrl& url) {
    if (!url.isLocalFile()) return url.toEncoded();
    const QString local = url.toLocalFile();
    const QByteArray bytes = nativePath(local);
    if (bytes == local.toUtf8()) return url.toEncoded();
    return QByteArrayLiteral("file://") + bytes.toPercentEncoding("/");
}

} // namespace

std::optional<QString> DBusFileManager::showItem(const QUrl& fileUrl) {
    if (!fileUrl.isLocalFile()) return QStringLiteral("Only local files can be shown.");
    return call(QStringLiteral("ShowItems"), QString::fromLatin1(encodedUri(fileUrl)));
}

std::optional<QString> DBusFileManager::showFolder(const QUrl& folderUrl) {
    if (!folderUrl.isLocalFile()) return QStringLiteral("Only local files can be shown.");
    const QString path = QDir::cleanPath(folderUrl.toLocalFile());
    const bool isTrash = !trashFolder_.isEmpty() && (path == QDir::cleanPath(trashFolder_) ||
                                                    path == QDir::cleanPath(trashFolder_ + QStringLiteral("/files")));
    const QString uri = isTrash ? QStringLiteral("trash:///") : QString::fromLatin1(encodedUri(folderUrl));
    const std::optional<QString> failure = call(QStringLiteral("ShowFolders"), uri);
    if (!failure) return std::nullopt;
    // The Trash's own folder holds info files too; what the user threw away is under files.
    const QUrl fallback = isTrash ? QUrl::fromLocalFile(QDir::cleanPath(trashFolder_) + QStringLiteral("/files")) : folderUrl;
    if (openUrl_ && openUrl_(fallback)) return std::nullopt;
    return failure;
}

std::optional<QString> DBusFileManager::call(const QString& method, const QString& uri) {
    if (!bus_.isConnected()) return QStringLiteral("No session bus is running.");
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), method);
    call << QStringList{uri} << QString();
    const QDBusMessage reply = bus_.call(call, QDBus::Block, 5000);
    if (reply.type() == QDBusMessage::ErrorMessage) return reply.errorMessage();
    return std::nullopt;
}

bool DBusFileManager::openWithDefaultHandler(const QUrl& url) {
    GError* error = nullptr;
    const gboolean launched = g_app_info_launch_default_for_uri(encodedUri(url).constData(), nullptr, &error);
    if (error) g_error_free(error);
    return launched;
}

} // namespace kestrova::platform::linux_

namespace kestrova::platform {
std::shared_ptr<FileManager> FileManager::makeDefault() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return std::make_shared<linux_::DBusFileManager>(
        QDBusConnection::sessionBus(), data.isEmpty() ? QString() : data + QStringLiteral("/Trash"),
        &linux_::DBusFileManager::openWithDefaultHandler);
}
} // namespace kestrova::platform
