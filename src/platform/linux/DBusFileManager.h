#pragma once

#include "platform/FileManager.h"

#include <QDBusConnection>

namespace kestrova::platform::linux_ {

// org.freedesktop.FileManager1.ShowItems and ShowFolders on the session bus, which Nautilus, Dolphin, Nemo and Thunar
// answer.
class DBusFileManager final : public FileManager {
public:
    explicit DBusFileManager(QDBusConnection bus) : bus_(std::move(bus)) {}
    std::optional<QString> showItem(const QUrl& fileUrl) override;
    std::optional<QString> showFolder(const QUrl& folderUrl) override;

private:
    std::optional<QString> call(const QString& method, const QUrl& url);
    QDBusConnection bus_;
};

} // namespace kestrova::platform::linux_
