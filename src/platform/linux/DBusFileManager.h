#pragma once

#include "platform/FileManager.h"

#include <QDBusConnection>

namespace kestrova::platform::linux_ {

// org.freedesktop.FileManager1.ShowItems on the session bus, which Nautilus, Dolphin, Nemo and Thunar
// answer.
class DBusFileManager final : public FileManager {
public:
    explicit DBusFileManager(QDBusConnection bus) : bus_(std::move(bus)) {}
    std::optional<QString> showItem(const QUrl& fileUrl) override;

private:
    QDBusConnection bus_;
};

} // namespace kestrova::platform::linux_
