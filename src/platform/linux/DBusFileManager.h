#pragma once

#include "platform/FileManager.h"

#include <QDBusConnection>
#include <functional>

namespace kestrova::platform::linux_ {

// org.freedesktop.FileManager1.ShowItems and ShowFolders on the session bus, which Nautilus, Dolphin, Nemo and Thunar
// answer. The user's Trash folder opens as trash:///, so the file manager shows it with its restore actions. Where no
// file manager answers ShowFolders, the folder's URL goes to the desktop's default handler instead (the Trash's files
// folder for the Trash).
class DBusFileManager final : public FileManager {
public:
    // Hands a URL to the desktop's default handler; true when one took it.
    using OpenUrl = std::function<bool(const QUrl&)>;

    explicit DBusFileManager(QDBusConnection bus) : bus_(std::move(bus)) {}
    // `trashFolder` is $XDG_DATA_HOME/Trash; `openUrl` the fallback (GIO's default handler when not given).
    DBusFileManager(QDBusConnection bus, QString trashFolder, OpenUrl openUrl)
        : bus_(std::move(bus)), trashFolder_(std::move(trashFolder)), openUrl_(std::move(openUrl)) {}
    std::optional<QString> showItem(const QUrl& fileUrl) override;
    std::optional<QString> showFolder(const QUrl& folderUrl) override;

    // GIO's launch of the default handler for a URL.
    static bool openWithDefaultHandler(const QUrl& url);

private:
    std::optional<QString> call(const QString& method, const QString& uri);
    QDBusConnection bus_;
    QString trashFolder_;
    OpenUrl openUrl_;
};

} // namespace kestrova::platform::linux_
